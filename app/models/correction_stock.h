#pragma once
// The records of a till stock verification: one verification, pending or consumed by a register
// closing, and one of its product lines. Both parse a row with their own defaults and never fail;
// a line's difference and value are always recomputed from its quantities, never read.

#include "platform/db_types.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

struct CorrectionStock {
    qint64 id = 0;
    std::optional<qint64> caisse_id;
    QString caisse_texte;
    QString type_lancement = QStringLiteral("double_caissier");
    std::optional<QDate> jour_concerne;
    std::optional<qint64> sortant_id;
    QString sortant_texte;
    std::optional<qint64> entrant_id;
    QString entrant_texte;
    Montant ecart_financier;
    std::optional<QString> notes;
    std::optional<qint64> cree_par;
    QDateTime created_at;
    std::optional<qint64> arret_id;  // absent while pending

    static CorrectionStock fromJson(const DbLigne& ligne);
    bool estAdminSeul() const { return type_lancement == QLatin1String("admin_seul"); }
    // "Sortant" alone ("Admin/Gérant" when empty) for one person, else "Sortant → Entrant".
    QString libelle() const;
};

struct CorrectionStockLigne {
    std::optional<qint64> id;
    qint64 boisson_id = 0;
    QString nom_produit_cache;
    Quantite stock_theorique;
    std::optional<Quantite> stock_reel;
    Montant prix_vente;

    static CorrectionStockLigne fromJson(const DbLigne& ligne);
    // (counted, or expected when not counted) − expected.
    Quantite ecart() const { return stock_reel.value_or(stock_theorique) - stock_theorique; }
    Montant valeurEcart() const { return prix_vente * ecart(); }
};
