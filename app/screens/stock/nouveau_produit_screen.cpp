/*
 * Builds the form that creates or edits a product and passes what was typed to a save function
 * supplied by the caller. The constructor lays out header, fields and footer, then fills in the
 * starting values; the choices made in the two lists are kept in members, which validation reads
 * instead of the lists. Validation stops at the first refusal, and otherwise locks the form until
 * the save function answers. The form does not close itself: it emits ferme, and the function at
 * the end ties that signal to the dialog around it.
 */
#include "screens/stock/nouveau_produit_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "screens/shared/widgets/dialogues_stock.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace formulaireproduit {

// A value of the edited product: empty at 0 or less, whole without decimals, else one decimal.
QString valeurEdition(double v) {
    if (v <= 0) return {};
    if (v == std::floor(v)) return QString::number(qint64(v));
    return QString::number(v, 'f', 1);
}

}  // namespace formulaireproduit

// The order of the calls matters: the fields must exist before the grid places them and before the
// footer connects the designation's Enter key, and the starting values come last because they also
// select entries in the lists the grid creates.
NouveauProduitScreen::NouveauProduitScreen(EntreesProduit entrees, QWidget* parent)
    : QWidget(parent), entrees_(std::move(entrees)) {
    setObjectName(QStringLiteral("NouveauProduitScreen"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);

    construireEntete(v);
    creerSaisies();
    v->addLayout(construireGrille());
    v->addStretch(1);
    construirePied(v);

    initialiser();
}

// Header bar: the form's title and its close button.
void NouveauProduitScreen::construireEntete(QVBoxLayout* v) {
    auto* entete = new QWidget(this);
    auto* he = new QHBoxLayout(entete);
    he->setContentsMargins(0, 0, 0, 0);
    he->setSpacing(10);
    auto* icone = new QLabel(entete);
    icones::poser(icone, modeModification() ? icones::crayon : icones::plus, RoleCouleur::titrePage, 24);
    auto* titre =
        new QLabel(modeModification() ? QStringLiteral("Modifier produit") : QStringLiteral("Nouveau produit"), entete);
    titre->setObjectName(QStringLiteral("titreFormulaire"));
    apparence::texte(titre, 18, 700);
    auto* fermer = new QToolButton(entete);
    fermer->setObjectName(QStringLiteral("fermerFormulaire"));
    fermer->setProperty("variante", "icone");
    fermer->setIcon(icones::icone(icones::fermer, RoleCouleur::texteSecondaire));
    fermer->setIconSize(QSize(22, 22));
    he->addWidget(icone);
    he->addWidget(titre, 1);
    he->addWidget(fermer);
    v->addWidget(entete);
    // Closing from the header gives the same result as Annuler: ferme(false), with nothing saved.
    connect(fermer, &QToolButton::clicked, this, [this] { Q_EMIT ferme(false); });
}

// The typed fields, each capped at what its column stores.
void NouveauProduitScreen::creerSaisies() {
    auto nombre = [this](const QString& nom) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nom);
        e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        return e;
    };
    codeBarre_ = new QLineEdit(this);
    codeBarre_->setObjectName(QStringLiteral("codeBarre"));
    codeBarre_->setMaxLength(100);  // the lengths of their columns
    designation_ = new QLineEdit(this);
    designation_->setObjectName(QStringLiteral("designation"));
    designation_->setMaxLength(255);
    casier_ = nombre(QStringLiteral("qteCasier"));
    minimum_ = nombre(QStringLiteral("stockMinimum"));
    prixAchat_ = nombre(QStringLiteral("prixAchat"));
    prixVente_ = nombre(QStringLiteral("prixVente"));
    // Quantities keep three decimals, prices two, each within its column; no sign can be typed.
    stockdialogues::limiterAuxNombres(casier_, 12, 3);
    stockdialogues::limiterAuxNombres(minimum_, 14, 3);
    stockdialogues::limiterAuxNombres(prixAchat_, 14, 2);
    stockdialogues::limiterAuxNombres(prixVente_, 14, 2);
}

// The fields on a grid of six columns: the third row shares its width among what is offered.
QGridLayout* NouveauProduitScreen::construireGrille() {
    // The grid is created without a parent and is adopted when the constructor adds it to the main
    // layout.
    auto* grille = new QGridLayout();
    grille->setHorizontalSpacing(14);
    grille->setVerticalSpacing(14);
    for (int c = 0; c < 6; ++c) grille->setColumnStretch(c, 1);
    grille->addWidget(champ(QStringLiteral("Code barre"), codeBarre_), 0, 0, 1, 2);
    grille->addWidget(champ(QStringLiteral("Désignation *"), designation_), 0, 2, 1, 4);

    // The list exists only if there are categories to offer; otherwise a dash takes its place and
    // categorie_ is left alone. Code that uses the pointer has to test it, as initialiser() does.
    if (!entrees_.categories.isEmpty()) {
        categorie_ = new QComboBox(this);
        categorie_->setObjectName(QStringLiteral("categorie"));
        for (const StockCategorie& c : entrees_.categories) categorie_->addItem(c.nom, c.nom);
        grille->addWidget(champ(QStringLiteral("Catégorie"), categorie_), 1, 0, 1, 6);
        // The activated signal comes from the user's choice, not from setCurrentIndex(), so the
        // preselection made in initialiser() does not overwrite categorieChoisie_.
        connect(categorie_, &QComboBox::activated, this, [this](int i) {
            const QVariant v = categorie_->itemData(i);
            if (v.isValid()) categorieChoisie_ = v.toString();
        });
    } else {
        auto* tiret = new QLabel(QStringLiteral("—"), this);
        tiret->setObjectName(QStringLiteral("categorieAbsente"));
        grille->addWidget(champ(QStringLiteral("Catégorie"), tiret), 1, 0, 1, 6);
    }

    // Third row: whatever is offered shares the width.
    QList<QWidget*> troisieme;
    if (entrees_.qteCasierActif)
        troisieme << champ(QStringLiteral("Qté par casier"), casier_);
    else
        casier_->hide();
    // A field that is not offered is hidden, not removed: casier_ is still filled by initialiser()
    // and read by _valider(), so an edited product sends its quantity back although it cannot be
    // seen.
    if (!entrees_.emballages.isEmpty()) {
        emballage_ = new QComboBox(this);
        emballage_->setObjectName(QStringLiteral("emballage"));
        // The first entry carries an invalid value on purpose: choosing it resets emballageChoisi_
        // to empty, meaning no packaging.
        emballage_->addItem(QStringLiteral("—"), QVariant());
        for (const Emballage& e : entrees_.emballages) emballage_->addItem(e.nom, e.id);
        troisieme << champ(QStringLiteral("Emballage"), emballage_);
        connect(emballage_, &QComboBox::activated, this, [this](int i) {
            const QVariant v = emballage_->itemData(i);
            emballageChoisi_ = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
        });
    }
    troisieme << champ(QStringLiteral("Stock minimum"), minimum_);
    // One, two or three fields take 6, 3 or 2 grid columns each. The minimum stock is in the row
    // in every case, so the divisor is at least 1, and six columns divide evenly by each of these
    // counts.
    const int part = 6 / int(troisieme.size());
    for (int i = 0; i < troisieme.size(); ++i) grille->addWidget(troisieme.at(i), 2, i * part, 1, part);
    grille->addWidget(champ(QStringLiteral("Prix achat"), prixAchat_), 3, 0, 1, 3);
    grille->addWidget(champ(QStringLiteral("Prix vente standard"), prixVente_), 3, 3, 1, 3);
    return grille;
}

void NouveauProduitScreen::construirePied(QVBoxLayout* v) {
    auto* pied = new QHBoxLayout();
    pied->addStretch(1);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
    annuler->setObjectName(QStringLiteral("annulerFormulaire"));
    annuler->setProperty("variante", "texte");
    principal_ = new QPushButton(modeModification() ? QStringLiteral("Enregistrer") : QStringLiteral("Créer"), this);
    principal_->setObjectName(QStringLiteral("validerFormulaire"));
    principal_->setProperty("variante", "rempli");
    principal_->setIcon(icones::icone(icones::cocheSimple, RoleCouleur::surAccent));
    // The waiting indicator is a child of the button and sits on top of it; _valider() removes the
    // button's icon while it is shown.
    attente_ = new Indicateur(RoleCouleur::surAccent, 16, principal_);
    attente_->move(14, 12);
    attente_->hide();
    pied->addWidget(annuler);
    pied->addWidget(principal_);
    v->addLayout(pied);
    connect(annuler, &QPushButton::clicked, this, [this] { Q_EMIT ferme(false); });
    connect(principal_, &QPushButton::clicked, this, &NouveauProduitScreen::_valider);
    // Enter in the designation field validates as well. This path does not go through the button,
    // so disabling the button does not stop it; the saving_ test in _valider() does.
    connect(designation_, &QLineEdit::returnPressed, this, &NouveauProduitScreen::_valider);
}

// Stacks a label above the field. Adding the field to this layout moves it under the new widget,
// which itself belongs to the form, so the member pointers to the fields stay valid for the life
// of the form.
QWidget* NouveauProduitScreen::champ(const QString& libelle, QWidget* saisie) {
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* l = new QLabel(libelle, w);
    l->setProperty("role", "secondaire");
    apparence::texte(l, 12, 600);
    v->addWidget(l);
    v->addWidget(saisie);
    return w;
}

// Sets the starting values of both modes. A new product gets the default threshold, when positive,
// and the first category; an edited one gets its own values.
void NouveauProduitScreen::initialiser() {
    using formulaireproduit::valeurEdition;
    const auto& cats = entrees_.categories;
    auto avecNom = [&cats](const QString& nom) {
        return std::any_of(cats.begin(), cats.end(), [&nom](const StockCategorie& c) { return c.nom == nom; });
    };
    if (!modeModification()) {
        const double s = entrees_.seuilDefaut;
        // A whole threshold is written without decimals, otherwise with two: 5 gives "5" and 2.5
        // gives "2.50".
        if (s > 0) minimum_->setText(s == std::floor(s) ? QString::number(qint64(s)) : QString::number(s, 'f', 2));
        categorieChoisie_ = cats.isEmpty() ? QString() : cats.first().nom;
    } else {
        const StockProduit& p = *entrees_.produit;
        codeBarre_->setText(p.codeBarre);
        designation_->setText(p.nom);
        casier_->setText(valeurEdition(p.qteParCasier.enDouble()));
        minimum_->setText(valeurEdition(p.stockMinimum.enDouble()));
        prixAchat_->setText(valeurEdition(p.prixAchat.enDouble()));
        prixVente_->setText(valeurEdition(p.pvStandard.enDouble()));
        const auto& emb = entrees_.emballages;
        // The product's packaging is taken up only when the offered list contains it; otherwise
        // the choice stays empty and the list shows its dash.
        if (p.emballageId &&
            std::any_of(emb.begin(), emb.end(), [&p](const Emballage& e) { return e.id == *p.emballageId; }))
            emballageChoisi_ = p.emballageId;
        // A category missing from the list is replaced by the first one offered, so what the list
        // shows and what is saved agree. With no list at all the product keeps its own category.
        if (avecNom(p.categorie))
            categorieChoisie_ = p.categorie;
        else
            categorieChoisie_ = cats.isEmpty() ? p.categorie : cats.first().nom;
    }
    // findData() returns -1 for an absent value; the lower bound of 0 turns that into the first
    // entry instead of an empty selection.
    if (categorie_) categorie_->setCurrentIndex(std::max(0, categorie_->findData(categorieChoisie_)));
    if (emballage_)
        emballage_->setCurrentIndex(emballageChoisi_ ? std::max(0, emballage_->findData(*emballageChoisi_)) : 0);
}

// A show event can come more than once, so the flag limits the focus to the first. The zero timer
// sets it once control is back in the event loop, and as the field is the timer's context, nothing
// runs if the field has been destroyed by then.
void NouveauProduitScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!focusDonne_) {
        focusDonne_ = true;
        QTimer::singleShot(0, designation_, [d = designation_] { d->setFocus(Qt::OtherFocusReason); });
    }
}

// Checks run from the cheapest to the most complete: the designation, the reading of the four
// numbers, then the product rules of StockService. Each refusal shows its message and returns
// before the form is locked, so the user can correct and try again.
void NouveauProduitScreen::_valider() {
    if (saving_) return;
    const QString nom = designation_->text().trimmed();
    if (nom.isEmpty()) {
        stockdialogues::dialogAvertissement(this, QStringLiteral("Désignation requise"),
                                            QStringLiteral("La désignation est obligatoire"));
        return;
    }
    // A number that does not read, or a negative one, is refused rather than saved as 0.
    const std::pair<QLineEdit*, QString> nombres[] = {{casier_, QStringLiteral("La quantité par casier")},
                                                      {minimum_, QStringLiteral("Le stock minimum")},
                                                      {prixAchat_, QStringLiteral("Le prix d'achat")},
                                                      {prixVente_, QStringLiteral("Le prix de vente")}};
    for (const auto& [champ, libelle] : nombres)
        if (!stockdialogues::lirePositif(champ->text())) {
            stockdialogues::dialogAvertissement(this, QStringLiteral("Valeur invalide"),
                                                libelle + QStringLiteral(" doit être un nombre positif ou nul."));
            champ->setFocus(Qt::OtherFocusReason);
            return;
        }
    // The numbers were checked just above, so the fallback to 0 is not reached here. It only
    // spares a second test.
    auto parse = [](const QString& t) { return stockdialogues::lirePositif(t).value_or(0.0); };
    SaisieProduit s;
    // Only an edit carries an identifier; a creation leaves the field at its default.
    if (modeModification()) s.id = entrees_.produit->id;
    s.nom = nom;
    s.categorie = categorieChoisie_;
    s.codeBarre = codeBarre_->text().trimmed();
    s.qteParCasier = Quantite::depuisDouble(parse(casier_->text()));
    s.emballageId = emballageChoisi_;
    s.stockMinimum = Quantite::depuisDouble(parse(minimum_->text()));
    // Prices are read straight from the typed text into an exact amount, while the quantities
    // above pass through a double.
    s.prixAchat = Montant::lireSaisieCaisse(prixAchat_->text());
    s.pvStandard = Montant::lireSaisieCaisse(prixVente_->text());
    if (const auto refus = StockService::refusProduit(s)) {
        stockdialogues::dialogAvertissement(this, QStringLiteral("Valeur invalide"), refus->texte);
        // The refusal names its field by text, and the focus goes to the entry with the same text.
        // These labels must therefore match the names StockService uses letter for letter; a name
        // found nowhere here leaves the focus where it was.
        const std::pair<QLineEdit*, QString> champs[] = {{designation_, QStringLiteral("Désignation")},
                                                         {casier_, QStringLiteral("Quantité par casier")},
                                                         {minimum_, QStringLiteral("Stock minimum")},
                                                         {prixAchat_, QStringLiteral("Prix d'achat")},
                                                         {prixVente_, QStringLiteral("Prix de vente")}};
        for (const auto& [champ, libelle] : champs)
            if (libelle == refus->champ) champ->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The lock is set before save is called, so an answer that arrives during the call still finds
    // a state to undo. It also blocks a second save while the first is running.
    saving_ = true;
    principal_->setEnabled(false);
    principal_->setIcon(QIcon());
    attente_->show();
    // The answer may come after the form has been closed and destroyed. The guarded pointer then
    // reads as null and the callback does nothing.
    QPointer<NouveauProduitScreen> garde(this);
    const bool edition = modeModification();
    entrees_.save(s, [garde, edition](bool ok) {
        if (!garde) return;
        // The form is unlocked before the result is looked at. After a failure it stays open with
        // its values, ready for another attempt; after a success the callback returns right after
        // emitting ferme, as the dialog may be closing.
        garde->saving_ = false;
        garde->principal_->setEnabled(true);
        garde->principal_->setIcon(icones::icone(icones::cocheSimple, RoleCouleur::surAccent));
        garde->attente_->hide();
        if (ok) {
            Q_EMIT garde->ferme(true);
            return;
        }
        stockdialogues::dialogAvertissement(
            garde, QStringLiteral("Erreur"),
            edition ? QStringLiteral("Erreur lors de la modification") : QStringLiteral("Erreur lors de la création"));
    });
}

// Puts the form in a dialog and returns that dialog, already open, without waiting for a result.
// The caller learns the outcome from the dialog's result: 1 after a successful save, 0 after a
// cancel.
DialogueSuperpose* ouvrirFormulaireProduit(QWidget* contexte, EntreesProduit entrees) {
    auto* d = new DialogueSuperpose(contexte, 640 - 48);
    d->setObjectName(QStringLiteral("panneauProduit"));
    // A click outside does not close the dialog, so what has been typed is not lost by accident.
    d->definirFermableDehors(false);
    d->definirRayon(12);
    auto* f = new NouveauProduitScreen(std::move(entrees), d->carte());
    f->setMinimumHeight(560 - 38 - 24);
    d->contenu()->addWidget(f);
    // Connected before the dialog opens, so that no closing request from the form is missed.
    QObject::connect(f, &NouveauProduitScreen::ferme, d, [d](bool ok) { d->fermer(ok ? 1 : 0); });
    d->ouvrir();
    return d;
}
