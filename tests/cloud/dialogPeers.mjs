// What the cloud dialog's test and benchmark share: the peers' settings that tests/suites/cloud.sh hands over,
// the backup service as a child of the caller (so that it can be stopped and started again with other settings)
// and the desktop's default browser registered in the app's XDG folders.
import { spawn } from 'node:child_process';
import { chmod, mkdir, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { waitFor } from '../e2e/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run this through tests/suites/cloud.sh`);
  return value;
}

export const service = {
  port: required('QUORVEL_TEST_SERVICE_PORT'),
  issuer: required('QUORVEL_TEST_AUTHORITY'),
  clientId: required('QUORVEL_TEST_CLIENT_ID'),
  blobEndpoint: required('QUORVEL_TEST_BLOB_ENDPOINT'),
  key: required('QUORVEL_TEST_SERVER_KEY'),
  cert: required('QUORVEL_TEST_SERVER_CERT'),
  logs: required('QUORVEL_TEST_LOGS'),
};

// Starts the backup service; with another client id it refuses every token the provider issues, and with
// `listed` its lists hold that many made-up backups after the stored ones.
export async function startService(clientId = service.clientId, { listed = 0 } = {}) {
  const log = join(service.logs, 'dialog-service.log');
  const child = spawn(
    process.execPath,
    [join(here, 'backup-service.mjs'), service.port, service.issuer, clientId, service.blobEndpoint, service.key, service.cert],
    { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, QUORVEL_TEST_LISTED_BACKUPS: String(listed) } },
  );
  let output = '';
  const collect = (chunk) => {
    output += chunk;
    writeFile(log, output).catch(() => {});
  };
  child.stdout.on('data', collect);
  child.stderr.on('data', collect);
  await waitFor(() => output.includes('ready') || child.exitCode !== null, { what: 'the backup service', timeout: 20000 });
  if (child.exitCode !== null) throw new Error(`the backup service ended: ${output}`);
  return child;
}

export async function stopService(child) {
  if (!child || child.exitCode !== null) return;
  child.kill('SIGTERM');
  await new Promise((done) => child.once('exit', done));
}

// The desktop's default browser for http and https in the app's own XDG folders: a launcher that runs
// browser.mjs in the mode written to a file, so a test can say how the next sign-in goes.
export async function registerBrowser(folders) {
  const modeFile = join(folders.root, 'browser-mode');
  const launcher = join(folders.root, 'browser.sh');
  await writeFile(modeFile, 'consent');
  await writeFile(
    launcher,
    `#!/bin/sh\nexec "${process.execPath}" "${join(here, 'browser.mjs')}" "$(cat "${modeFile}")" "$1" >>"${join(folders.root, 'browser.log')}" 2>&1\n`,
  );
  await chmod(launcher, 0o755);
  const applications = join(folders.data, 'applications');
  await mkdir(applications, { recursive: true });
  await writeFile(
    join(applications, 'quorvel-test-browser.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Test browser',
      `Exec=${launcher} %u`,
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;',
      'NoDisplay=true',
      '',
    ].join('\n'),
  );
  await writeFile(
    join(folders.config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=quorvel-test-browser.desktop\nx-scheme-handler/https=quorvel-test-browser.desktop\n',
  );
  return (mode) => writeFile(modeFile, mode);
}
