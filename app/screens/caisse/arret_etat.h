#pragma once
// The rules of the closing dialog, without a widget: the summary's totals, the counts typed for cash,
// Mobile Money and card against what the session expects, each mode's difference, the register's and
// the general one, and the store in progress. The dialog shows this state and hands it what is typed.

#include "models/arret_caisse.h"
#include "platform/montant.h"
#include "screens/caisse/arret_snapshot.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// The three counted modes, in the dialog's order.
enum class ModeArret { especes, mobile, carte };

// What a closing sends: the counts and notes as they stood when "Enregistrer l'arret" was touched.
struct EnvoiArret {
    Montant especes, mobile, carte;
    QString notes;  // trimmed
};

class ArretEtat {
public:
    explicit ArretEtat(CaisseArretData data);

    const CaisseArretData& data() const { return data_; }

    // The summary: the outflows grouped by kind, the exchange's inflows, and both totals.
    Montant ajoutEchange() const;
    Montant avoirsPayes() const;
    Montant depenses() const;
    Montant retourEchange() const;
    Montant totalEntree() const;
    Montant totalSortie() const;

    // A count as typed; it reads with every non-digit dropped, empty as 0.
    void saisir(ModeArret m, const QString& texte);
    const QString& saisie(ModeArret m) const { return saisies_[std::size_t(m)]; }
    Montant compte(ModeArret m) const;
    // What the session expects in that mode.
    Montant attendu(ModeArret m) const;
    ComptageArret comptage() const;
    // Counted − expected; nothing while the mode's field is empty.
    std::optional<Montant> ecart(ModeArret m) const;
    // The three differences summed (an empty field counts 0), and with the stock's added.
    Montant ecartCaisse() const { return comptage().ecartGlobal(); }
    Montant ecartStock() const { return data_.ecartStock; }
    Montant ecartGeneral() const { return ecartCaisse() + ecartStock(); }

    // Starts the store with what is typed now; nothing while one runs.
    std::optional<EnvoiArret> commencerEnregistrement(const QString& notes);
    void finirEnregistrement() { enregistrement_ = false; }
    bool enregistrement() const { return enregistrement_; }
    // The closing stored, as the screen prints it: the counts sent, not the fields as they are now.
    _ArretSnapshot snapshot(const EnvoiArret& envoi, const QString& agent, const QDateTime& date, qint64 arretId) const;

private:
    CaisseArretData data_;
    std::array<QString, 3> saisies_;
    bool enregistrement_ = false;
};

namespace arretecran {

// A mode's difference: "+" before 0 or more; its look is "negatif" below 0, else "positif".
QString texteEcartMode(const Montant& e);
const char* sensEcartMode(const Montant& e);
// A total difference: a surplus carries its sign as a shortage does, 0 stays bare; its look is
// "negatif", "nul" (grey) or "positif".
QString texteEcartTotal(const Montant& e);
const char* sensEcartTotal(const Montant& e);

}  // namespace arretecran
