// The page's offline worker. It keeps one build's files together in one cache: the build's
// name and file list are written in below when the page is put together (finish-page.mjs).
// The page itself is asked of the network first (a new build shows as soon as it is out) and
// comes from the cache when there is no network; every other file has its content's hash in its
// name, so a cached copy is always the right one and the set a page gets is never mixed: a page
// of the new build asks for new names, which the old cache does not hold.
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'gaterunner-' + BUILD;
const PAGE = new URL('./', self.location).href;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page fresh from the network, not from the browser's own cache.
    await cache.put(PAGE, await fetch(new Request(PAGE, { cache: 'no-cache' })).then((r) => {
      if (!r.ok) throw new Error('the page: HTTP ' + r.status);
      return r;
    }));
    await cache.addAll(FILES);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('gaterunner-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

async function page(request) {
  try {
    // Not cached here: a page of a newer build belongs with that build's worker and files.
    return await fetch(request);
  } catch (e) {
    const cached = await caches.match(PAGE, { cacheName: CACHE });
    if (cached) return cached;
    throw e;
  }
}

async function file(request) {
  const cached = await caches.match(request, { cacheName: CACHE, ignoreSearch: true });
  return cached || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === 'navigate' ? page(request) : file(request));
});
