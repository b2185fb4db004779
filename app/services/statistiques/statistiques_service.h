#pragma once
// Every figure of the statistics for a range of whole local days: the key figures (with the turnover
// and sale count of the period of the same length just before), the money received by payment mode,
// the ten best-selling products and one row per active day with turnover, payments, money in and
// money out. It only reads and keeps no figures.
//
// The big reads of one call (the order lines, the payments, the documents) are cut into slices of
// whole days, about a month each, and run side by side on the post's read connections
// (`DatabaseService::prendreConnexionLecture`, kept by the post from one read to the next), the
// small reads and the slices left on the shared one. While other reads hold those connections, or
// when one cannot be opened (logged under "StatistiquesService.connexionDediee"), the slices run on
// the shared connection. Every figure is its slices added up exactly: the same as one pass.
//
// A row belongs to the period when its date is at or after 00:00 on `debut` and before 00:00 on the
// day after `fin`; both bounds travel as bound stored days. A read that fails logs
// "StatistiquesService.<read> error: …" and throws the failure, never a part of its figures: zeros
// would read as a period without sales.
//
// Credit notes that a product or drink-credit exchange made are not money received: they stay out of
// `avoirsCrees` and of the day's money in, as they stay out of a register's session totals, so the
// figures of a day agree with that day's closings.

#include "models/statistiques.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

class DatabaseService;
struct DbResultat;

class StatistiquesService {
public:
    explicit StatistiquesService(DatabaseService& db);
    // Opens the post's read connections ahead, so that the first read does not wait for them.
    void preparer();

    StatKpis getKpis(const QDate& debut, const QDate& fin);
    // Largest amount first; the "credit" entry is always there.
    QList<StatModePaiement> getModesPaiement(const QDate& debut, const QDate& fin);
    // At most 10, largest turnover first.
    QList<StatProduit> getTopProduits(const QDate& debut, const QDate& fin);
    // Date order; only days with an order, money in or money out.
    QList<StatCaveJour> getVentesParJour(const QDate& debut, const QDate& fin);

    // Several of the reads above at once, as a tab shows them: the period's sale documents, their
    // payments and their lines are each read once for all of them. Every part is what its own read
    // returns, a failing read leaving only its own part empty (and logging under its own name), named
    // in `echecs`, its failure kept in `erreur` (the first one).
    enum Figure : unsigned { Jours = 1, Kpis = 2, Modes = 4, Produits = 8 };
    struct Lecture {
        QList<StatCaveJour> jours;
        StatKpis kpis;
        QList<StatModePaiement> modes;
        QList<StatProduit> produits;
        unsigned echecs = 0;
        std::exception_ptr erreur;
    };
    Lecture lire(const QDate& debut, const QDate& fin, unsigned figures);

    // The exclusive upper bound of a period ending on `fin`: the next day, as stored.
    static QString _dNext(const QDate& fin);
    // The first day of the period of the same length that ends the day before `debut`.
    static QDate debutPrecedent(const QDate& debut, const QDate& fin);
    // Day text → amount of the column `colonne` (null or unreadable → 0, null day → "").
    static QHash<QString, Montant> _mapParJour(const DbResultat& r, const QString& colonne);
    // Stored payment modes as the statistics group them: null and "cash" → "especes",
    // "mobile_money" → "mobile".
    static QString normaliserMode(const std::optional<QString>& mode);

private:
    DatabaseService& db_;
};
