// Placeholder until the terminal front end is built.
int main() { return 0; }
