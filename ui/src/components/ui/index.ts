// The UI kit: thin components over Radix primitives with the theme's look; each part names itself in
// its data-slot attribute.
export { Button, buttonVariants, type ButtonProps } from "./button";
export {
  Dialog,
  DialogBody,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogOverlay,
  DialogPortal,
  DialogTitle,
  type DialogContentProps,
} from "./dialog";
export { Input } from "./input";
export { Separator } from "./separator";
export { Slider } from "./slider";
export { Tabs, TabsContent, TabsList, TabsTrigger } from "./tabs";
