export const upper = "B";
