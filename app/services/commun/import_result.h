#pragma once
// The outcome of one import (a file of products, suppliers or clients, or one phase of the legacy
// import): records written, records skipped without error, one text per failed record, and one per
// record written otherwise than the file had it.

#include <QStringList>

struct ImportResult {
    int inseres = 0;        // records written
    int ignores = 0;        // records skipped without an error (no name, id already present)
    QStringList erreurs;    // one text per failed record, in record order
    QStringList remarques;  // one text per record changed on its way in, in record order
};
