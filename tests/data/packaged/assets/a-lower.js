export const lower = "a";
