/* A library an external module's test calls: qv_test_touch writes the file
   named by QV_TEST_EXTMOD_MARKER. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((visibility("default"))) void qv_test_touch(void)
{
    const char* path = getenv("QV_TEST_EXTMOD_MARKER");
    FILE* f = path ? fopen(path, "w") : NULL;
    if (f)
        fclose(f);
}
