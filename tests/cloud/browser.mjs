// The user's browser in the cloud tests: opens the authorization address, signs in as the test account on
// the provider's login form, answers its consent form, and comes back to the program's loopback redirect.
//
//   node browser.mjs <mode> <authorization url>
// Modes: "consent" (grant), "deny" (abort at the provider), "forge-state" (come back with another state),
// "ignore" (never come back).
const [mode, start] = process.argv.slice(2);
const jar = new Map();

async function visit(url, init = {}) {
  const cookie = [...jar].map(([name, value]) => `${name}=${value}`).join('; ');
  const response = await fetch(url, { ...init, redirect: 'manual', headers: { ...(init.headers ?? {}), cookie } });
  for (const line of response.headers.getSetCookie()) {
    const [pair] = line.split(';');
    const at = pair.indexOf('=');
    jar.set(pair.slice(0, at), pair.slice(at + 1));
  }
  return response;
}

function formOf(html, base) {
  const action = /<form[^>]*action="([^"]+)"/.exec(html);
  if (!action) throw new Error(`no form on the page: ${html.slice(0, 200)}`);
  return new URL(action[1].replaceAll('&amp;', '&'), base).href;
}

let url = start;
for (let step = 0; step < 20; step += 1) {
  if (new URL(url).hostname === 'localhost') {
    if (mode === 'ignore') process.exit(0);
    const back = new URL(url);
    if (mode === 'forge-state') back.searchParams.set('state', 'forged');
    // The program's listener binds 127.0.0.1; the redirect address names localhost.
    back.hostname = '127.0.0.1';
    const page = await fetch(back.href);
    console.log(`redirect answered ${page.status}`);
    process.exit(0);
  }
  const response = await visit(url);
  if (response.status >= 300 && response.status < 400) {
    url = new URL(response.headers.get('location'), url).href;
    continue;
  }
  const html = await response.text();
  if (response.status !== 200) throw new Error(`provider answered ${response.status}: ${html.slice(0, 300)}`);
  if (mode === 'deny') {
    const abort = /href="([^"]*abort[^"]*)"/.exec(html);
    if (!abort) throw new Error('no abort link');
    url = new URL(abort[1], url).href;
    continue;
  }
  const action = formOf(html, url);
  const fields = html.includes('name="login"')
    ? { prompt: 'login', login: 'ada', password: 'any' }
    : { prompt: 'consent' };
  const posted = await visit(action, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams(fields).toString(),
  });
  if (posted.status < 300 || posted.status >= 400) throw new Error(`form answered ${posted.status}`);
  url = new URL(posted.headers.get('location'), action).href;
}
throw new Error('too many steps');
