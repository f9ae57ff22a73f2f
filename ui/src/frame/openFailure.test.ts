import { afterEach, describe, expect, it } from "vitest";
import { setCurrentLanguage } from "../i18n";
import { openFailureText } from "./openFailure";

describe("the text of a workspace that did not open", () => {
  afterEach(() => setCurrentLanguage("en"));

  const cases: { what: string; language: "en" | "de"; detail: string; text: string }[] = [
    {
      what: "a damaged manifest names the file and the workspace, then the reader's detail",
      language: "en",
      detail: "EOF while parsing an object at line 2 column 1",
      text: "The file manifest.json of the workspace /home/u/Notes could not be read: EOF while parsing an object at line 2 column 1",
    },
    {
      what: "in German",
      language: "de",
      detail: "EOF while parsing an object at line 2 column 1",
      text: "Die Datei manifest.json des Workspace /home/u/Notes konnte nicht gelesen werden: EOF while parsing an object at line 2 column 1",
    },
    {
      what: "a manifest that is not UTF-8",
      language: "en",
      detail: "stream did not contain valid UTF-8",
      text: "The file manifest.json of the workspace /home/u/Notes could not be read: stream did not contain valid UTF-8",
    },
    {
      what: "a folder that cannot be made names the workspace",
      language: "de",
      detail: "Permission denied (os error 13)",
      text: "Der Workspace /home/u/Notes konnte nicht geöffnet werden: Permission denied (os error 13)",
    },
  ];
  for (const { what, language, detail, text } of cases) {
    it(what, () => {
      setCurrentLanguage(language);
      expect(openFailureText("/home/u/Notes", detail)).toBe(text);
    });
  }
});
