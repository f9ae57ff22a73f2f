// The backup service of the cloud tests: checks each request's bearer token against the identity
// provider's keys (issuer, audience, backup scope) and hands out SAS addresses of the user's blobs in
// Azurite. It never logs a token or an address.
//
//   node backup-service.mjs <port> <issuer> <client id> <blob endpoint> <key.pem> <cert.pem>
// The storage account's name and key come from $QUORVEL_TEST_STORAGE_ACCOUNT and $QUORVEL_TEST_STORAGE_KEY.
// With $QUORVEL_TEST_LISTED_BACKUPS set to a count, each list also holds that many made-up backups after the
// stored ones (a long list without storing each backup; they cannot be restored or deleted).
import https from 'node:https';
import { readFileSync } from 'node:fs';
import { createRemoteJWKSet, jwtVerify } from 'jose';
import {
  BlobSASPermissions, BlobServiceClient, SASProtocol, StorageSharedKeyCredential, generateBlobSASQueryParameters,
} from '@azure/storage-blob';

const [port, issuer, clientId, blobEndpoint, keyFile, certFile] = process.argv.slice(2);
const account = process.env.QUORVEL_TEST_STORAGE_ACCOUNT;
const credential = new StorageSharedKeyCredential(account, process.env.QUORVEL_TEST_STORAGE_KEY);
const container = new BlobServiceClient(`${blobEndpoint}/${account}`, credential).getContainerClient('backups');
await container.createIfNotExists();

const apiResource = `api://${clientId}`;
const backupScope = `${apiResource}/Backups.ReadWrite`;
const keys = createRemoteJWKSet(new URL(`${issuer}/discovery/v2.0/keys`));
let uploads = 0;
const listed = Number(process.env.QUORVEL_TEST_LISTED_BACKUPS ?? 0);

async function userOf(request) {
  const header = request.headers.authorization ?? '';
  if (!header.startsWith('Bearer ')) return undefined;
  try {
    const { payload } = await jwtVerify(header.slice(7), keys, { issuer, audience: apiResource });
    return String(payload.scope ?? '').split(' ').includes(backupScope) ? payload.sub : undefined;
  } catch {
    return undefined;
  }
}

function address(blobName, permissions) {
  const sas = generateBlobSASQueryParameters({
    containerName: 'backups',
    blobName,
    permissions: BlobSASPermissions.parse(permissions),
    protocol: SASProtocol.Https,
    expiresOn: new Date(Date.now() + 10 * 60 * 1000),
  }, credential);
  return `${container.getBlobClient(blobName).url}?${sas}`;
}

async function body(request) {
  const chunks = [];
  for await (const chunk of request) chunks.push(chunk);
  return JSON.parse(Buffer.concat(chunks).toString('utf8') || 'null');
}

async function answer(request) {
  const user = await userOf(request);
  if (!user) return [401, { error: 'unauthorized' }];
  const owns = (name) => typeof name === 'string' && name.startsWith(`${user}/`);
  if (request.method === 'GET' && request.url === '/api/backups') {
    const backups = [];
    for await (const blob of container.listBlobsFlat({ prefix: `${user}/` })) {
      backups.push({ name: blob.name, size: blob.properties.contentLength, lastModified: blob.properties.lastModified.toISOString() });
    }
    for (let index = 0; index < listed; index++) {
      const made = Date.UTC(2026, 0, 1) + index * 60000;
      backups.push({ name: `${user}/${made}_Listed ${index + 1}.zip`, size: 1000 + index, lastModified: new Date(made).toISOString() });
    }
    return [200, { backups }];
  }
  if (request.method !== 'POST') return [404, { error: 'not found' }];
  const input = await body(request);
  switch (request.url) {
    case '/api/backups/upload-url': {
      uploads += 1;
      const blobName = `${user}/${Date.now()}${uploads}_${input.workspaceName}.zip`;
      return [200, { uploadUrl: address(blobName, 'cw'), blobName }];
    }
    case '/api/backups/download-url':
      return owns(input.blobName) ? [200, { downloadUrl: address(input.blobName, 'r') }] : [403, { error: 'forbidden' }];
    case '/api/backups/delete':
      if (!owns(input.blobName)) return [403, { error: 'forbidden' }];
      await container.deleteBlob(input.blobName);
      return [200, { deleted: input.blobName }];
    default:
      return [404, { error: 'not found' }];
  }
}

https.createServer({ key: readFileSync(keyFile), cert: readFileSync(certFile) }, (request, response) => {
  answer(request).then(([status, value]) => {
    response.writeHead(status, { 'content-type': 'application/json' });
    response.end(JSON.stringify(value));
  }, (error) => {
    console.error(`backup service: ${error.message}`);
    response.writeHead(500, { 'content-type': 'application/json' });
    response.end('{"error":"internal"}');
  });
}).listen(Number(port), '127.0.0.1', () => console.log('backup service ready'));
