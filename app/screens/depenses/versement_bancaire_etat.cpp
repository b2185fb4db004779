/*
 * Works out, from plain values, what the deposit list and its entry form offer, display and
 * accept. Both classes look a bank up through trouver in the banks they hold, so an unknown id
 * offers no accounts. Their choisirBanque methods differ: the list filter keeps the id as given
 * and drops the account, while the form drops an unknown bank and takes the first account of a
 * known one.
 */
#include "screens/depenses/versement_bancaire_etat.h"

#include "core/utils/formatters.h"

namespace {

const QString kJourAffiche = QStringLiteral("dd/MM/yyyy");

// The pointer leads into the caller's list, so it holds only while that list lives unchanged. No
// id and an unknown id both give null.
const versement::Banque* trouver(const QList<versement::Banque>& banques, std::optional<qint64> id) {
    if (!id) return nullptr;
    for (const versement::Banque& b : banques)
        if (b.id == *id) return &b;
    return nullptr;
}

}  // namespace

// The start is 30 times 24 hours before now: noon on 31 March gives 1 March.
VersementBancaireEtat::VersementBancaireEtat(const QDateTime& maintenant)
    : du(maintenant.addSecs(-30 * 24 * 3600).date()), au(maintenant.date()) {}

void VersementBancaireEtat::choisirBanque(std::optional<qint64> id) {
    banque = id;
    compte.reset();
}

QList<versement::CompteBancaire> VersementBancaireEtat::comptesProposes() const {
    const versement::Banque* b = trouver(banques, banque);
    return b ? b->comptes : QList<versement::CompteBancaire>{};
}

Montant VersementBancaireEtat::total() const {
    Montant t;
    for (const VersementBancaire& v : versements) t += v.montant;
    return t;
}

QString VersementBancaireEtat::texteNombre() const { return QStringLiteral("%1 versement(s)").arg(versements.size()); }

QString VersementBancaireEtat::texteImpression() const {
    return QStringLiteral("%1 versement(s) — %2 → %3")
        .arg(versements.size())
        .arg(du.toString(kJourAffiche), au.toString(kJourAffiche));
}

std::optional<QString> VersementBancaireEtat::refusNouveau() const {
    if (banques.isEmpty())
        return QStringLiteral(
            "Aucune banque disponible. Créez-en une dans « Paramètres » → « Boutique » → "
            "« Comptes Bancaires », bouton « Nouvelle banque ».");
    return std::nullopt;
}

QString VersementBancaireEtat::questionSuppression(const VersementBancaire& v) const {
    return QStringLiteral("Supprimer le versement de ") + Formatters::nombreFcfa(v.montant) + QStringLiteral(" vers ") +
           v.banqueNom + QStringLiteral(" du ") + v.date.toString(kJourAffiche) + QStringLiteral(" ?");
}

SaisieVersement SaisieVersement::nouvelle(QList<versement::Banque> banques, const QDate& aujourdhui) {
    SaisieVersement s;
    s.banques = std::move(banques);
    s.date = aujourdhui;
    // The banks must be in place before this call, because choisirBanque searches s.banques.
    // Without banks, the bank and account stay unset.
    if (!s.banques.isEmpty()) s.choisirBanque(s.banques.first().id);
    return s;
}

SaisieVersement SaisieVersement::edition(QList<versement::Banque> banques, const VersementBancaire& v) {
    SaisieVersement s;
    s.banques = std::move(banques);
    s.date = v.date.date();
    s.mode = v.mode;
    s.montantTexte = QString::number(v.montant.enCentimes() / 100);
    s.reference = v.reference;
    s.notes = v.notes;
    // When the bank is gone, neither bank nor account is set, so valide refuses the form until the
    // user picks another bank.
    if (trouver(s.banques, v.banqueId)) {
        s.choisirBanque(v.banqueId);
        // The stored account when the bank still has it, else none; without a stored account the
        // bank's first stays chosen.
        if (v.compteBancaireId) {
            s.compte.reset();
            for (const versement::CompteBancaire& c : s.comptes())
                if (c.id == *v.compteBancaireId) s.compte = c.id;
        }
    }
    return s;
}

void SaisieVersement::choisirBanque(std::optional<qint64> id) {
    banque = trouver(banques, id) ? id : std::nullopt;
    const QList<versement::CompteBancaire> c = comptes();
    compte = c.isEmpty() ? std::nullopt : std::optional<qint64>(c.first().id);
}

QList<versement::CompteBancaire> SaisieVersement::comptes() const {
    const versement::Banque* b = trouver(banques, banque);
    return b ? b->comptes : QList<versement::CompteBancaire>{};
}

bool SaisieVersement::valide() const { return banque.has_value() && montant() > Montant(); }
