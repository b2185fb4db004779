#pragma once
// libzint, loaded the first time a code is drawn rather than at the program's start: its types come
// from zint.h, its four functions from this table.

#include <zint.h>

namespace pdf {

struct FonctionsZint {
    zint_symbol* (*creer)() = nullptr;
    void (*liberer)(zint_symbol*) = nullptr;
    int (*encoder)(zint_symbol*, const unsigned char*, int) = nullptr;
    int (*tracer)(zint_symbol*, int) = nullptr;  // ZBarcode_Buffer_Vector
};

// The loaded table; throws ErreurMetier, in French, when the library is missing from this post.
const FonctionsZint& fonctionsZint();

// One symbol, freed on every path.
struct SymboleZint {
    zint_symbol* s;
    SymboleZint() : s(fonctionsZint().creer()) {}
    ~SymboleZint() {
        if (s) fonctionsZint().liberer(s);
    }
    SymboleZint(const SymboleZint&) = delete;
    SymboleZint& operator=(const SymboleZint&) = delete;
};

}  // namespace pdf
