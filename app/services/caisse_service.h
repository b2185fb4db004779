#pragma once
// The register service: a light object over the shared DatabaseService, without state of its own.
// It owns the register lock read that every money operation makes before it writes: while a register
// is being closed (lock younger than 30 minutes by the server's clock) its money stands still.

#include "models/rapport_stock_ligne.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

class DatabaseService;

// Raised by a money operation whose register is being closed; nothing of the operation is stored.
// Not an ErreurMetier: the screens catch it apart and show `message` in its "Caisse verrouillée" dialog.
class CaisseVerrouilleeException : public std::exception {
public:
    explicit CaisseVerrouilleeException(QString texte) : message(std::move(texte)), utf8_(message.toUtf8()) {}
    const char* what() const noexcept override { return utf8_.constData(); }
    QString message;

private:
    QByteArray utf8_;
};

class CaisseService {
public:
    explicit CaisseService(DatabaseService& db) : db_(db) {}

    // The lock text of a register being closed, or nothing when it is free (or when no register is
    // given: nothing is read then). A failing read is logged and answers nothing.
    std::optional<QString> caisseVerrouilleeMessage(std::optional<qint64> caisseId);
    // Raises CaisseVerrouilleeException when caisseVerrouilleeMessage gives a text.
    void exigerCaisseLibre(std::optional<qint64> caisseId);

    // --- Product balance. Both filters absent: the running balance since the latest stored one;
    // otherwise the stored balance of that day concerned and/or closing day (the latest when several
    // match), empty when none does. Reads report no error: a failure is logged and gives empty.
    QList<RapportStockLigne> getBilanProduits(std::optional<QDateTime> dateArret, std::optional<QDate> jourConcerne);
    std::optional<ReferenceBilan> getDerniereDateCorrection();

private:
    QList<RapportStockLigne> _calculerBilanEnCours();

    // The service's texts of dates and numbers as the tables store and compare them.
    static QString _p(int n);
    static QString _d(const QDate& d);
    static QString _dt(const QDateTime& d);
    // A stored number, absent or unreadable reading as 0.
    static Quantite _d2(const std::optional<QString>& v);
    static Montant _d2Montant(const std::optional<QString>& v);

    DatabaseService& db_;
};
