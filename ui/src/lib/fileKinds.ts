// The kinds of chosen or dropped files the imports take, told by the file's name.

/** A chosen or dropped file that is a Word document. */
export const DOCX_PATTERN = /\.docx$/i;

/** A chosen or dropped file that is a PDF document. */
export const PDF_PATTERN = /\.pdf$/i;
