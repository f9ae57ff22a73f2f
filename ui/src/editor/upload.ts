// Files put into a page live inside the page as data: URLs; there is no separate store for them.

const CHUNK = 32_768;

/** Base64 of bytes, built from chunks so that no single call receives more arguments than a chunk holds. */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let start = 0; start < bytes.length; start += CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(start, start + CHUNK));
  }
  return btoa(binary);
}

/** The data: URL of a file; a file without a type is taken for a PNG image. */
export async function fileToDataUrl(file: Blob): Promise<string> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  return `data:${file.type || "image/png"};base64,${bytesToBase64(bytes)}`;
}
