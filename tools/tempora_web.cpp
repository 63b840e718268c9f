// The program in a web page: the canvas of web/shell.html, started again when the user
// asks for it after Exit.
#include "app/program.h"
#include "platform/web_backend.h"

int main() {
    tempora::WebBackend backend;
    for (;;) {
        tempora::runProgram(backend);
        backend.waitForRestart();
    }
}
