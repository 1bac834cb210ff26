// Linked with every object of one engine layer and nothing above it: the link fails when a
// layer uses a layer above its own.
int main() { return 0; }
