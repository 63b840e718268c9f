// STUB: replaced by the window program.
int main() { return 0; }
