// WebDriver's codes for the keys the suites press (the "keys" table of the WebDriver standard); a text sent
// to an element or pressed as actions may hold them among its characters.

export const BACKSPACE = '\uE003';
export const TAB = '\uE004';
export const ENTER = '\uE007';
export const SHIFT = '\uE008';
export const CONTROL = '\uE009';
export const ESCAPE = '\uE00C';
export const END = '\uE010';
export const ARROW_LEFT = '\uE012';
export const ARROW_UP = '\uE013';
export const ARROW_RIGHT = '\uE014';
export const ARROW_DOWN = '\uE015';

/** Ctrl+A typed into an element: the Control key goes down, "a", then Control again releases it. */
export const SELECT_ALL = `${CONTROL}a${CONTROL}`;

/** Presses a key with Control held, as a user's shortcut does. */
export async function withControl(app, key) {
  await app.session.performActions([
    {
      type: 'key',
      id: 'keyboard',
      actions: [{ type: 'keyDown', value: CONTROL }, { type: 'keyDown', value: key }, { type: 'keyUp', value: key }, { type: 'keyUp', value: CONTROL }],
    },
  ]);
  await app.session.releaseActions();
}
