#pragma once
// The outcome of one import (a CSV file, or one phase of the legacy import): records written, records
// skipped without error, and one text per failed record.

#include <QString>
#include <QStringList>

struct ImportResult {
    int inseres = 0;
    int ignores = 0;
    QStringList erreurs;
};
