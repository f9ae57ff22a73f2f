// The workspace records as the web UI holds them: plain JSON objects, exactly as the core sends and
// reads them. Optional fields are left out when unset; the web UI never sends null for them.

export type PageKind = "page" | "folder";

export interface PageNode {
  id: string;
  title: string;
  kind: PageKind;
  icon?: string;
  cover?: string;
  tags?: string[];
  children: PageNode[];
}

export interface TrashEntry {
  node: PageNode;
  parentId: string | null;
  index: number;
  deletedAt: number;
}

export interface Manifest {
  version: number;
  pages: PageNode[];
  trash?: TrashEntry[];
  minAppVersion?: string;
}

export interface ExportFile {
  rel_path: string;
  content: string;
}

/** One page's index inputs, computed from its page file, for a rebuild of the index. */
export interface IndexedPage {
  id: string;
  title: string;
  text: string;
  links: string[];
}

/**
 * What the core tells of a workspace's index: whether it holds every page file, the name an index that could
 * not be used was moved aside under (told once), why the workspace can only be read, and why there is no
 * index to use otherwise.
 */
export interface IndexState {
  built: boolean;
  setAside: string | null;
  readOnly: string | null;
  unavailable: string | null;
}

export interface SearchHit {
  id: string;
  title: string;
  snippet: string;
}

export type MdTreeKind = "md" | "pdf" | "docx";

export interface MdTreeEntry {
  name: string;
  is_dir: boolean;
  kind: MdTreeKind;
  content: string;
  children: MdTreeEntry[];
}

export interface CloudAccount {
  name: string;
  email: string;
}

export interface BackupEntry {
  name: string;
  size: number;
  lastModified: string;
}

/** The cloud's backups as the core lists them, one array per field: the n-th of each belong to one backup. */
export interface BackupList {
  names: string[];
  sizes: number[];
  lastModified: string[];
}
