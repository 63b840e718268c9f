// The single file holds the module in base64: decoded by the browser's own decoder where it
// has one, as a loop over the characters of the 190 KB text costs milliseconds before the
// program can start. Declared after emscripten's function of this name, it takes its place.
function intArrayFromBase64(s) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(s);
  const decoded = atob(s);
  const bytes = new Uint8Array(decoded.length);
  for (let i = 0; i < decoded.length; ++i) bytes[i] = decoded.charCodeAt(i);
  return bytes;
}
