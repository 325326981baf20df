// Gives the precompiled-header programs something to link.
int main() { return 0; }
