# Writes index.html from the page's shell, with tempora.js beside it (whole or not at all).
file(READ ${SHELL} text)
string(REPLACE "{{{ SCRIPT }}}" "<script async src=\"tempora.js\"></script>" text "${text}")
file(WRITE ${OUT}.tmp "${text}")
file(RENAME ${OUT}.tmp ${OUT})
