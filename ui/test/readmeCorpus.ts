// Real documents no one here wrote: the README files of the web UI's installed packages, in sorted order.
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";

export function readmeFiles(): string[] {
  const modules = join(__dirname, "../node_modules");
  const names = readdirSync(modules).flatMap((name) =>
    name.startsWith("@") ? readdirSync(join(modules, name)).map((inner) => `${name}/${inner}`) : [name],
  );
  return names
    .map((name) => join(modules, name, "README.md"))
    .filter((file) => existsSync(file))
    .sort();
}
