/*
 * Turns result rows into drink-credit lines and consignations, and works out what is still owed on
 * them. A consignation and its lines are read separately: fromJson leaves `lignes` empty and
 * copyWith attaches them, so the settlement and total methods mean something only after that step.
 * Those methods all go through quantiteRestante of each line. The field helpers convert quantities
 * to and from typed text.
 */
#include "models/avoir_boisson.h"

#include "platform/erreurs.h"

namespace {

// Turns an invalid date into an empty optional, so that testing the optional is enough to know
// whether a date exists.
std::optional<QDateTime> dateConsignation(const DbLigne& l, const QString& colonne) {
    const QDateTime d = l.dateHeure(colonne);
    return d.isValid() ? std::optional(d) : std::nullopt;
}

// Empty text fails the conversion too, so a row without the identifier throws instead of yielding
// id 0. `quoi` goes into the message only.
qint64 identifiantExige(const DbLigne& l, const QString& colonne, const char* quoi) {
    bool ok = false;
    const qint64 n = l.texte(colonne).trimmed().toLongLong(&ok);
    if (!ok) throw ErreurMetier(QStringLiteral("Identifiant illisible : %1").arg(QString::fromLatin1(quoi)));
    return n;
}

// The thousandths rounded half away from zero to hundredths, without grouping.
QString texteCentiemesConsignation(Quantite q) {
    qint64 m = q.enMilliemes();
    const bool negatif = m < 0;
    if (negatif) m = -m;
    // Adding 5 before the integer division rounds half up, which is away from zero because the
    // sign was removed first: 12345 thousandths become 1235 hundredths, shown as "12,35".
    const qint64 centiemes = (m + 5) / 10;
    const qint64 entier = centiemes / 100, reste = centiemes % 100;
    QString t = QString::number(entier);
    if (reste != 0) {
        // The padding keeps 5 hundredths as "05" and not "5"; then one trailing zero goes, so 50
        // hundredths read ",5".
        QString dec = QString::number(reste).rightJustified(2, u'0');
        if (dec.endsWith(u'0')) dec.chop(1);
        t += u',' + dec;
    }
    // A negative value that rounds to zero loses its sign: -4 thousandths give "0", not "-0".
    return negatif && centiemes != 0 ? u'-' + t : t;
}

}  // namespace

namespace consignations {

QString texteSaisie(Quantite q) { return texteCentiemesConsignation(q); }

Quantite lireSaisie(const QString& texte) {
    QString t = texte.trimmed();
    t.replace(u',', u'.');
    return Quantite::lireOuZero(t);
}

}  // namespace consignations

AvoirBoisson AvoirBoisson::fromJson(const DbLigne& l) {
    AvoirBoisson a;
    a.id = identifiantExige(l, QStringLiteral("id"), "id");
    a.consignationId = identifiantExige(l, QStringLiteral("consignation_id"), "consignation_id");
    // Read without a check, unlike the two identifiers above: unreadable text gives 0 and the line
    // is kept.
    a.boissonId = l.texte(QStringLiteral("boisson_id")).trimmed().toLongLong();
    a.boissonNom = l.texte(QStringLiteral("boisson_nom"));
    a.quantite = l.quantite(QStringLiteral("quantite"));
    a.quantiteConsommee = l.quantite(QStringLiteral("quantite_consommee"));
    if (const auto p = l.valeur(QStringLiteral("prix_unitaire"))) a.prixUnitaire = Montant::lire(*p);
    return a;
}

// With 10 consigned, 12 consumed gives 0, and -2 consumed gives 12, which is cut back to 10.
Quantite AvoirBoisson::quantiteRestante() const {
    const Quantite r = quantite - quantiteConsommee;
    if (r < Quantite()) return Quantite();
    return r > quantite ? quantite : r;
}

AvoirBoissonConsignation AvoirBoissonConsignation::fromJson(const DbLigne& l) {
    AvoirBoissonConsignation c;
    c.id = identifiantExige(l, QStringLiteral("id"), "id");
    c.clientNom = l.texte(QStringLiteral("client_nom"));
    c.notes = l.texte(QStringLiteral("notes"));
    c.createdAt = l.dateHeure(QStringLiteral("created_at"));
    c.agentNom = l.texte(QStringLiteral("agent_nom"));
    c.dateExpiration = dateConsignation(l, QStringLiteral("date_expiration"));
    c.declasseAt = dateConsignation(l, QStringLiteral("declasse_at"));
    c.declasseAgentNom = l.texte(QStringLiteral("declasse_agent_nom"));
    c.declasseMotif = l.texte(QStringLiteral("declasse_motif"));
    return c;
}

AvoirBoissonConsignation AvoirBoissonConsignation::copyWith(const QList<AvoirBoisson>& nouvellesLignes) const {
    AvoirBoissonConsignation c = *this;
    c.lignes = nouvellesLignes;
    return c;
}

bool AvoirBoissonConsignation::estSoldee() const {
    for (const AvoirBoisson& l : lignes)
        if (!l.estSolde()) return false;
    return true;
}

bool AvoirBoissonConsignation::estExpire(const QDateTime& maintenant) const {
    if (!dateExpiration) return false;
    // Only the day of the stored expiry counts: an expiry stored at 08:00 still leaves the
    // consignation valid at 20:00 that day.
    return maintenant > QDateTime(dateExpiration->date(), QTime(23, 59, 59));
}

int AvoirBoissonConsignation::nbProduitsRestants() const {
    int n = 0;
    for (const AvoirBoisson& l : lignes)
        if (!l.estSolde()) ++n;
    return n;
}

// Adds the remainders that estSolde tolerates as well: two lines with 0.001 left give 0.002 here
// while nbProduitsRestants returns 0.
Quantite AvoirBoissonConsignation::quantiteRestanteTotale() const {
    Quantite t;
    for (const AvoirBoisson& l : lignes) t += l.quantiteRestante();
    return t;
}
