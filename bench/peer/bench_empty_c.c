/* The peer of the do-nothing tool in bench_toolbox_start: a C program that
   starts and ends. */
int main(void)
{
    return 0;
}
