/*
 * Supplies the column choices of two dialogs and keeps their tick boxes in step with a set of
 * hidden identifiers. The set records what is hidden, so a box starts ticked when its identifier
 * is absent, and an empty set shows all the columns. An accepted toggle updates masquees_ first
 * and then tells the caller through its function. The PDF dialog adds two rules on top:
 * designation and categorie cannot both be unticked by the user, and columns tied to a single
 * product are disabled while designation is hidden.
 */
#include "screens/stock/colonnes_dialogs.h"

#include "core/theme/app_theme.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/largeur_dialogue.h"
#include "platform/preferences.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace colonnesstock {

// Each switch adds one column at its own place in the order: five entries come out with all three
// off, eight with all three on.
QList<Choix> colonnesListe(bool balance, bool magasin, bool casier) {
    QList<Choix> r{{QStringLiteral("code_barre"), QStringLiteral("Code barre")}};
    if (casier) r.push_back({QStringLiteral("qte_casier"), QStringLiteral("Qté/casier")});
    r.push_back({QStringLiteral("categorie"), QStringLiteral("Catégorie")});
    if (magasin) r.push_back({QStringLiteral("stock_total"), QStringLiteral("Stock T. (Boutique + Magasin)")});
    r.push_back({QStringLiteral("consignation"), QStringLiteral("Stock Consigné")});
    r.push_back({QStringLiteral("pa"), QStringLiteral("P.A (Prix Achat)")});
    r.push_back({QStringLiteral("decouvert"), QStringLiteral("Vente à découvert")});
    if (balance) r.push_back({QStringLiteral("poids"), QStringLiteral("Vendu au poids")});
    return r;
}

// Takes no switches, unlike colonnesListe(), so qte_casier and stock_total are offered whatever
// the settings. Some identifiers, such as pa, appear in both lists but are tracked in separate
// sets.
QList<Choix> colonnesPdf() {
    return {
        {QStringLiteral("designation"), QStringLiteral("Désignation")},
        {QStringLiteral("categorie"), QStringLiteral("Catégorie")},
        {QStringLiteral("qte_casier"), QStringLiteral("Qté/casier")},
        {QStringLiteral("stock"), QStringLiteral("Stock (Bout./Mag.)")},
        {QStringLiteral("stock_total"), QStringLiteral("Stock Total")},
        {QStringLiteral("pa"), QStringLiteral("P.A")},
        {QStringLiteral("pv"), QStringLiteral("PV Std")},
        {QStringLiteral("valo_pa"), QStringLiteral("Valorisation PA")},
        {QStringLiteral("valo_pv"), QStringLiteral("Valorisation PV")},
        {QStringLiteral("marge"), QStringLiteral("Marge")},
        {QStringLiteral("taux_marge"), QStringLiteral("Taux de marge")},
        {QStringLiteral("consignation"), QStringLiteral("Stock Consigné")},
    };
}

bool propreAuProduit(const QString& id) {
    // Built on the first call and reused. Columns left out of it, such as valo_pa or marge, stay
    // available when the document has one line per category.
    static const QSet<QString> ids{QStringLiteral("qte_casier"), QStringLiteral("stock"), QStringLiteral("pa"),
                                   QStringLiteral("pv"), QStringLiteral("consignation")};
    return ids.contains(id);
}

// Searching r rather than filling a set is what preserves the order: pa, pv, pa comes back as pa,
// pv.
QStringList lire(const QString& cle) {
    QStringList r;
    for (const QString& id : preferences::liste(cle))
        if (!r.contains(id)) r << id;
    return r;
}

// Stores the identifiers as given; repeats are dropped on reading, by lire().
void ecrire(const QString& cle, const QStringList& ids) { preferences::ecrire(cle, ids); }

}  // namespace colonnesstock

namespace colonnesinterne {

QLabel* texteAide(QWidget* parent, const QString& texte) {
    auto* l = new QLabel(texte, parent);
    l->setWordWrap(true);
    l->setProperty("role", "secondaire");
    return l;
}

QFrame* separateur(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFixedHeight(1);
    f->setProperty("filetStock", true);
    return f;
}

// The raw identifier goes into the "colonne" property, which trouver() and majEtat() read back.
// The tick is set before the caller connects toggled, so building a dialog does not run its
// handler.
QCheckBox* caseColonne(QWidget* parent, const colonnesstock::Choix& c, bool coche) {
    auto* b = new QCheckBox(c.libelle, parent);
    b->setObjectName(QStringLiteral("colonne_") + c.id);
    b->setProperty("colonne", c.id);
    b->setChecked(coche);
    return b;
}

// Returns nullptr for a column that was not offered, for instance poids when balance is false, so
// the result needs a check.
QCheckBox* trouver(const QList<QCheckBox*>& cases, const QString& id) {
    for (QCheckBox* c : cases)
        if (c->property("colonne").toString() == id) return c;
    return nullptr;
}

}  // namespace colonnesinterne

ColonnesDialog::ColonnesDialog(QWidget* contexte, QSet<QString> masquees, bool balance, bool magasin, bool casier,
                               SetColonneVisible definir)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 340)), masquees_(std::move(masquees)) {
    setObjectName(QStringLiteral("ColonnesDialog"));
    definirTitre(icones::colonnes, QStringLiteral("Colonnes"));
    contenu()->addWidget(colonnesinterne::texteAide(
        carte(),
        QStringLiteral("Décochez les colonnes à masquer — utile sur un petit écran pour que le tableau tienne à "
                       "l'affichage.")));
    // The layout adds its own spacing as well, so the spacer supplies just the difference: with a
    // spacing of 6 it adds 2, for a gap of 8.
    contenu()->addSpacing(8 - contenu()->spacing());
    contenu()->addWidget(colonnesinterne::separateur(carte()));
    for (const colonnesstock::Choix& c : colonnesstock::colonnesListe(balance, magasin, casier)) {
        QCheckBox* b = colonnesinterne::caseColonne(carte(), c, !masquees_.contains(c.id));
        cases_ << b;
        contenu()->addWidget(b);
        // id is copied because c refers to a temporary list that ends with the loop. definir is
        // copied into each handler too, since this dialog keeps no member for it.
        connect(b, &QCheckBox::toggled, this, [this, id = c.id, definir](bool coche) {
            if (coche)
                masquees_.remove(id);
            else
                masquees_.insert(id);
            definir(id, coche);
        });
    }
    auto* fermerBouton = new QPushButton(QStringLiteral("Fermer"), carte());
    fermerBouton->setProperty("variante", "texte");
    connect(fermerBouton, &QPushButton::clicked, this, [this] { fermer(0); });
    ajouterAction(fermerBouton);
}

QCheckBox* ColonnesDialog::caseDe(const QString& id) const { return colonnesinterne::trouver(cases_, id); }

ColonnesPdfDialog::ColonnesPdfDialog(QWidget* contexte, QSet<QString> masquees, SetColonneVisible definir)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 340)),
      masquees_(std::move(masquees)),
      definir_(std::move(definir)) {
    setObjectName(QStringLiteral("ColonnesPdfDialog"));
    definirTitre(icones::fichierPdf, QStringLiteral("Colonnes à imprimer"));
    auto* defil = miseenpage::zoneDefilante(nullptr, carte(), Qt::ScrollBarAsNeeded);
    const QScreen* ecran = contexte && contexte->screen() ? contexte->screen() : nullptr;
    // 60 % of the usable screen height, so a long list scrolls inside the dialog: 1000 gives 600.
    // Without a screen the base is 800, which gives 480.
    defil->setMaximumHeight(int((ecran ? ecran->availableGeometry().height() : 800) * 0.6));
    auto* corps = new QWidget(defil);
    auto* v = new QVBoxLayout(corps);
    v->setContentsMargins(0, 0, 6, 0);
    v->setSpacing(6);
    v->addWidget(colonnesinterne::texteAide(
        corps, QStringLiteral("Décochez les colonnes à exclure du PDF — indépendant de l'affichage à l'écran.")));
    v->addSpacing(2);
    v->addWidget(colonnesinterne::separateur(corps));
    note_ =
        new QLabel(QStringLiteral("Désignation décochée : le PDF affiche une ligne de totaux par catégorie plutôt "
                                  "qu'une ligne par produit — les colonnes propres à un produit sont indisponibles."),
                   corps);
    note_->setObjectName(QStringLiteral("noteDesignation"));
    note_->setWordWrap(true);
    v->addWidget(note_);
    for (const colonnesstock::Choix& c : colonnesstock::colonnesPdf()) {
        QCheckBox* b = colonnesinterne::caseColonne(corps, c, !masquees_.contains(c.id));
        cases_ << b;
        v->addWidget(b);
        connect(b, &QCheckBox::toggled, this, [this, b, id = c.id](bool coche) {
            // The counterpart that must stay ticked if this one goes; empty for the other columns,
            // which can be unticked freely.
            const QString autre = id == QLatin1String("designation") ? QStringLiteral("categorie")
                                  : id == QLatin1String("categorie") ? QStringLiteral("designation")
                                                                     : QString();
            // The document needs one of the two: lines per product or per category.
            if (!coche && !autre.isEmpty() && masquees_.contains(autre)) {
                // The box has already changed when toggled arrives, so it is ticked again. The
                // blocker stops that from re-entering this handler, and the early return leaves
                // masquees_ untouched and the caller uninformed: with categorie hidden, unticking
                // designation changes nothing.
                const QSignalBlocker bloque(b);
                b->setChecked(true);
                BarreMessage::avertissement(this, QStringLiteral("Désignation ou Catégorie doit rester coché"));
                return;
            }
            if (coche)
                masquees_.remove(id);
            else
                masquees_.insert(id);
            // Runs after the set has changed because it reads designation from it, and before the
            // caller is told, so the dialog is already consistent by then.
            majEtat();
            definir_(id, coche);
        });
    }
    v->addStretch(1);
    defil->setWidget(corps);
    contenu()->addWidget(defil);
    auto* fermerBouton = new QPushButton(QStringLiteral("Fermer"), carte());
    fermerBouton->setProperty("variante", "texte");
    connect(fermerBouton, &QPushButton::clicked, this, [this] { fermer(0); });
    ajouterAction(fermerBouton);
    // Applies the rule to the set received at opening, which may already hide designation.
    majEtat();
}

QCheckBox* ColonnesPdfDialog::caseDe(const QString& id) const { return colonnesinterne::trouver(cases_, id); }

// Reads the note's own hidden flag, so the answer holds even while the dialog is not on screen.
bool ColonnesPdfDialog::noteVisible() const { return !note_->isHidden(); }

// Disabling a box leaves its tick and its entry in masquees_ alone, so ticking designation again
// brings back the earlier choices. With designation hidden, pa is greyed out while marge stays
// usable.
void ColonnesPdfDialog::majEtat() {
    const bool parCategorie = masquees_.contains(QStringLiteral("designation"));
    note_->setVisible(parCategorie);
    for (QCheckBox* c : cases_)
        c->setEnabled(!(parCategorie && colonnesstock::propreAuProduit(c->property("colonne").toString())));
}
