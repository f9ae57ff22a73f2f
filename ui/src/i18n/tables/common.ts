import { textTable } from "./table";

export default textTable(
  {
    "common.language": "Language",
    "common.languageAuto": "Auto",
    "common.languageHint": "Auto follows your system language. The editor's own menus switch too.",
    "common.done": "Done",
    "common.cancel": "Cancel",
    "common.close": "Close",
    "common.loading": "Loading…",
  },
  {
    "common.language": "Sprache",
    "common.languageAuto": "Automatisch",
    "common.languageHint": "Automatisch folgt der Systemsprache. Die Menüs des Editors wechseln mit.",
    "common.done": "Fertig",
    "common.cancel": "Abbrechen",
    "common.close": "Schließen",
    "common.loading": "Lädt…",
  },
);
