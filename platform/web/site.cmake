# Writes the site's service worker (cmake -P): sw.js.in with the build's version, a digest of every
# file the worker caches, so that a new build's worker differs from the old one's.
# -DSITE=<the site folder> -DTEMPLATE=<sw.js.in>
set(digests "")
foreach(name index.html glissara.js glissara.wasm glissara.data manifest.webmanifest icon.png icon-192.png icon-512.png)
  file(SHA256 "${SITE}/${name}" digest)
  string(APPEND digests "${digest} ${name}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 GLISSARA_SITE_VERSION)
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
