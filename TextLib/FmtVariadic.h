// Defines the variadic form of a formatting function from its va_list form:
//   FMT_VARIADIC(Fmt_SPrintA(char *buffer, const char *format, ...),
//                Fmt_VSPrintA(buffer, format, args))
// The declaration's last named parameter is `format`; the call reads the
// argument list as `args`.
#pragma once

#include <stdarg.h>

#define FMT_VARIADIC(declaration, call) \
    int declaration                     \
    {                                   \
        va_list args;                   \
        va_start(args, format);         \
        int result = call;              \
        va_end(args);                   \
        return result;                  \
    }
