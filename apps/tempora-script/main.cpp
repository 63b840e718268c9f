// tempora-script: the program headless, driven by a key script.
#include "script/script_driver.h"

int main(int argc, char** argv) { return tempora::scriptMain(argc, argv); }
