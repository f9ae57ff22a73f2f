// The identity provider of the cloud tests: a certified OpenID Connect provider serving the authorize and
// token routes the program calls, over HTTPS with the tests' own CA. One native public client with the
// loopback redirect; the backup scope reaches the access token through a resource indicator; refresh
// tokens rotate. Its development login and consent forms are filled in by browser.mjs.
//
//   node idp.mjs <port> <client id> <key.pem> <cert.pem>
import https from 'node:https';
import { readFileSync } from 'node:fs';
import { generateKeyPair, exportJWK } from 'jose';
import Provider from 'oidc-provider';

const [port, clientId, keyFile, certFile] = process.argv.slice(2);
const tenant = '/tenant';
const issuer = `https://127.0.0.1:${port}${tenant}`;
const apiResource = `api://${clientId}`;
const backupScope = `${apiResource}/Backups.ReadWrite`;

const { privateKey } = await generateKeyPair('RS256', { extractable: true });
const signingKey = { ...(await exportJWK(privateKey)), alg: 'RS256', use: 'sig', kid: 'test-key' };

const accounts = {
  ada: { sub: 'ada', name: 'Ada Lovelace', preferred_username: 'ada@example.test' },
};

const provider = new Provider(issuer, {
  clients: [{
    client_id: clientId,
    application_type: 'native',
    token_endpoint_auth_method: 'none',
    redirect_uris: ['http://localhost'],
    grant_types: ['authorization_code', 'refresh_token'],
    response_types: ['code'],
  }],
  jwks: { keys: [signingKey] },
  routes: {
    authorization: `${tenant}/oauth2/v2.0/authorize`,
    token: `${tenant}/oauth2/v2.0/token`,
    jwks: `${tenant}/discovery/v2.0/keys`,
  },
  claims: { openid: ['sub'], profile: ['name', 'preferred_username'] },
  // The program reads the account from the id token, as a native client of this provider does.
  conformIdTokenClaims: false,
  rotateRefreshToken: true,
  features: {
    devInteractions: { enabled: true },
    resourceIndicators: {
      enabled: true,
      defaultResource: () => apiResource,
      useGrantedResource: () => true,
      getResourceServerInfo: (ctx, resource) => {
        if (resource !== apiResource) throw new Error(`unknown resource ${resource}`);
        return { scope: backupScope, audience: apiResource, accessTokenFormat: 'jwt', jwt: { sign: { alg: 'RS256' } } };
      },
    },
  },
  async findAccount(ctx, id) {
    const account = accounts[id];
    if (!account) return undefined;
    return { accountId: id, claims: () => account };
  },
});

// Account selection is answered like a first sign-in: with login and consent, so that offline_access
// (which needs a consent prompt here) yields the refresh token the program asks for.
provider.use(async (ctx, next) => {
  if (ctx.path === `${tenant}/oauth2/v2.0/authorize` && ctx.query.prompt === 'select_account') {
    ctx.query = { ...ctx.query, prompt: 'consent' };
  }
  await next();
});

https.createServer({ key: readFileSync(keyFile), cert: readFileSync(certFile) }, provider.callback())
  .listen(Number(port), '127.0.0.1', () => console.log(`identity provider ready at ${issuer}`));
