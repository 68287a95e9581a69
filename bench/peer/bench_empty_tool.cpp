// A tool that starts and ends: linked with every library of the tree (as the
// test programs and the benchmarks are), so its start is their loading,
// relocation and static initialisation alone. bench_toolbox_start times it
// against a C program that does nothing.
int main()
{
    return 0;
}
