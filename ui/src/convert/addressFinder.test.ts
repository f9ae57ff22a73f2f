import { describe, expect, it } from "vitest";
import { findAddresses } from "./addressFinder";

const found = (text: string) => findAddresses(text).map(({ text: written, url }) => [written, url]);

describe("bare addresses", () => {
  const cases: { name: string; text: string; expected: string[][] }[] = [
    {
      name: "a scheme address",
      text: "see https://e.org/a?b=1 now",
      expected: [["https://e.org/a?b=1", "https://e.org/a?b=1"]],
    },
    {
      name: "a short domain after a scheme",
      text: "http://localhost:3000/x",
      expected: [["http://localhost:3000/x", "http://localhost:3000/x"]],
    },
    { name: "www. with one segment after it", text: "www.example", expected: [["www.example", "http://www.example"]] },
    {
      name: "www. leads to http",
      text: "(www.example.com/docs)",
      expected: [["www.example.com/docs", "http://www.example.com/docs"]],
    },
    {
      name: "an e-mail address",
      text: "mail foo.bar+x@mail.example.org.",
      expected: [["foo.bar+x@mail.example.org", "mailto:foo.bar+x@mail.example.org"]],
    },
    {
      name: "trailing punctuation is the sentence's",
      text: "Go to https://e.org/a.b, then www.x.com!?",
      expected: [
        ["https://e.org/a.b", "https://e.org/a.b"],
        ["www.x.com", "http://www.x.com"],
      ],
    },
    {
      name: "a closing parenthesis without its opener",
      text: "(see https://e.org/wiki/A_(b))",
      expected: [["https://e.org/wiki/A_(b)", "https://e.org/wiki/A_(b)"]],
    },
    { name: "an entity at the end", text: "https://e.org/a&hl;", expected: [["https://e.org/a", "https://e.org/a"]] },
    { name: "the path ends at <", text: "https://e.org/a<b", expected: [["https://e.org/a", "https://e.org/a"]] },
  ];
  for (const c of cases) it(c.name, () => expect(found(c.text)).toEqual(c.expected));
});

describe("no address", () => {
  const cases: { name: string; text: string }[] = [
    { name: "file names", text: "README.md, setup.py and example.com" },
    { name: "www. inside a word", text: "awww.example.com" },
    { name: "a scheme inside a word", text: "xhttps://e.org" },
    { name: "an underscore in the last segments", text: "www.exa_mple.com" },
    { name: "an e-mail domain without a period or ending in - ", text: "a@localhost b@x.c-" },
    { name: "a scheme alone", text: "https:// and http://" },
  ];
  for (const c of cases) it(c.name, () => expect(found(c.text)).toEqual([]));
});
