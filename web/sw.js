// The offline copy of the site: every file of the page is cached at install, and served from
// the cache first (the network is asked only for what the cache lacks). A new build has a new
// version, so its files replace the old ones. build-web.sh fills in the version and the files.
'use strict';

const kVersion = '@VERSION@';
const kFiles = @FILES@;
const kCache = `retrace-${kVersion}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('retrace-') && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    // The page's own address may carry a query (?program=...): it is still the page.
    const cached = await cache.match(request, {ignoreSearch: request.mode === 'navigate'});
    if (cached) return cached;
    return fetch(request);
  })());
});
