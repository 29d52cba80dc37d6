// Grows a CByteBuffer to 100 MB by small appends and prints the time per
// megabyte at several sizes: a constant figure shows linear cost.
#include "TextLib/ByteBuffer.h"

#include "../BenchClock.h"

#include <stdio.h>

int main()
{
    const int chunk = 16;
    const int megabyte = 1 << 20;
    const int total = 100 * megabyte;
    char bytes[chunk];
    for (int i = 0; i < chunk; i++)
        bytes[i] = char('a' + i);

    CByteBuffer buffer;
    LARGE_INTEGER start = BenchNow();
    int nextReport = megabyte;
    while (buffer.Length() < total) {
        int before = buffer.Length();
        if (buffer.Append(bytes, chunk) != before + chunk) {
            printf("append failed at %d bytes\n", buffer.Length());
            return 1;
        }
        if (buffer.Length() >= nextReport) {
            double seconds = SecondsSince(start);
            printf("%4d MB  %8.1f ms  %6.2f ms per MB  capacity %d\n", buffer.Length() / megabyte,
                   seconds * 1e3, seconds * 1e3 / (buffer.Length() / megabyte), buffer.Capacity());
            nextReport *= 10;
            if (nextReport > total)
                nextReport = total;
        }
    }
    return 0;
}
