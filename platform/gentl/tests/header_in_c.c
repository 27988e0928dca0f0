/* The GenTL header must compile as plain C: producers and consumers outside C++ include it too. */
#include <GenTL/GenTL.h>

int gentl_header_c_sizeof_chunk(void);

int gentl_header_c_sizeof_chunk(void)
{
    PGCInitLib init = 0;
    SINGLE_CHUNK_DATA chunk = { 0, 0, 0 };
    (void)init;
    return (int)sizeof chunk;
}
