# Writes index.html from the page's shell, with tempora.js beside it (whole or not at all).
# The module is fetched while the script loads, not after it.
file(READ ${SHELL} text)
string(REPLACE "{{{ SCRIPT }}}" "<script async src=\"tempora.js\"></script>" text "${text}")
string(REPLACE "<link rel=\"icon\" href=\"data:,\">"
  "<link rel=\"icon\" href=\"data:,\">\n<link rel=\"preload\" href=\"tempora.wasm\" as=\"fetch\" type=\"application/wasm\" crossorigin>"
  text "${text}")
file(WRITE ${OUT}.tmp "${text}")
file(RENAME ${OUT}.tmp ${OUT})
