// A small W3C WebDriver client over fetch: just the commands the end-to-end suites use.

export const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {
  constructor(method, path, status, value) {
    super(`${method} ${path} answered ${status}: ${value?.error ?? ''} ${value?.message ?? JSON.stringify(value)}`);
    this.status = status;
    this.error = value?.error;
  }
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  const parsed = text ? JSON.parse(text) : {};
  if (!response.ok) throw new WebDriverError(method, path, response.status, parsed.value);
  return parsed.value;
}

// One element of the page, as the driver refers to it.
export class Element {
  constructor(session, id) {
    this.session = session;
    this.id = id;
  }
  toJSON() {
    return { [ELEMENT_KEY]: this.id };
  }
  #path(suffix) {
    return `/element/${this.id}${suffix}`;
  }
  click() {
    return this.session.command('POST', this.#path('/click'), {});
  }
  clear() {
    return this.session.command('POST', this.#path('/clear'), {});
  }
  // Types text into the element; WebDriver key codes (such as '\uE007', Enter) may be part of it.
  type(text) {
    return this.session.command('POST', this.#path('/value'), { text });
  }
  text() {
    return this.session.command('GET', this.#path('/text'));
  }
  attribute(name) {
    return this.session.command('GET', this.#path(`/attribute/${encodeURIComponent(name)}`));
  }
  property(name) {
    return this.session.command('GET', this.#path(`/property/${encodeURIComponent(name)}`));
  }
  displayed() {
    return this.session.command('GET', this.#path('/displayed'));
  }
  async find(css) {
    const value = await this.session.command('POST', this.#path('/element'), { using: 'css selector', value: css });
    return new Element(this.session, value[ELEMENT_KEY]);
  }
  async findAll(css) {
    const values = await this.session.command('POST', this.#path('/elements'), { using: 'css selector', value: css });
    return values.map((value) => new Element(this.session, value[ELEMENT_KEY]));
  }
}

// Elements in answers of execute come back as Element objects.
function revive(session, value) {
  if (Array.isArray(value)) return value.map((item) => revive(session, item));
  if (value && typeof value === 'object') {
    if (typeof value[ELEMENT_KEY] === 'string' && Object.keys(value).length === 1) return new Element(session, value[ELEMENT_KEY]);
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, revive(session, item)]));
  }
  return value;
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(base, capabilities) {
    const value = await request(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    return new Session(base, value.sessionId);
  }

  command(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  delete() {
    return request(this.base, 'DELETE', `/session/${this.id}`);
  }

  title() {
    return this.command('GET', '/title');
  }
  url() {
    return this.command('GET', '/url');
  }
  navigate(url) {
    return this.command('POST', '/url', { url });
  }
  async find(css) {
    const value = await this.command('POST', '/element', { using: 'css selector', value: css });
    return new Element(this, value[ELEMENT_KEY]);
  }
  async findAll(css) {
    const values = await this.command('POST', '/elements', { using: 'css selector', value: css });
    return values.map((value) => new Element(this, value[ELEMENT_KEY]));
  }
  // Runs `script` (a function body) in the page with `args`; its return value comes back.
  async execute(script, args = []) {
    return revive(this, await this.command('POST', '/execute/sync', { script, args }));
  }
  // Runs `script` with a callback as its last argument; the value passed to it comes back.
  async executeAsync(script, args = []) {
    return revive(this, await this.command('POST', '/execute/async', { script, args }));
  }
  windowHandles() {
    return this.command('GET', '/window/handles');
  }
  windowRect() {
    return this.command('GET', '/window/rect');
  }
  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect);
  }
  switchToFrame(id) {
    return this.command('POST', '/frame', { id });
  }
  switchToParentFrame() {
    return this.command('POST', '/frame/parent', {});
  }
  // W3C input actions: a list of input sources with their action lists.
  performActions(actions) {
    return this.command('POST', '/actions', { actions });
  }
  releaseActions() {
    return this.command('DELETE', '/actions');
  }
  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }
  setTimeouts(timeouts) {
    return this.command('POST', '/timeouts', timeouts);
  }
}

export async function driverStatus(base) {
  return request(base, 'GET', '/status');
}
