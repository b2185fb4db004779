// The stock dialogs on their own, over operations of the test: the product form, the correction,
// the categories and the column choices.

#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "screens/stock/categories_dialog.h"
#include "screens/stock/colonnes_dialogs.h"
#include "screens/stock/form_correction_stock.h"
#include "screens/stock/nouveau_produit_screen.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Only the two fields the form's list needs are set; the others keep their defaults.
Emballage emballage(qint64 id, const QString& nom) {
    Emballage e;
    e.id = id;
    e.nom = nom;
    return e;
}

// Looks the dialog up by object name. No such dialog, or no text label in it, gives an empty
// string, so a missing warning shows up as a failed comparison and not as a crash.
QString texteDialogue(QWidget* fenetre, const char* nom) {
    for (DialogueSuperpose* d : DialogueSuperpose::ouverts(fenetre))
        if (d->objectName() == QLatin1String(nom)) {
            auto* l = d->findChild<QLabel*>(QStringLiteral("texteAvertissement"));
            return l ? l->text() : QString();
        }
    return {};
}

// The title is taken as the first label of the card that has text. The warning is read while the
// form is still open beneath it, so this relies on ouverts giving the warning first.
QString titreDialogue(QWidget* fenetre) {
    const auto ouverts = DialogueSuperpose::ouverts(fenetre);
    if (ouverts.isEmpty()) return {};
    const auto labels = ouverts.first()->carte()->findChildren<QLabel*>();
    for (QLabel* l : labels)
        if (!l->text().isEmpty()) return l->text();
    return {};
}

class Fenetre : public ::testing::Test {
protected:
    void SetUp() override {
        fenetre.resize(1000, 800);
        fenetre.show();
    }
    void TearDown() override {
        // Closing may leave work for the event loop, so the dialogs are closed and that work is
        // run while the window still exists.
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        testsupport::attendreRepos();
    }
    QWidget fenetre;
};

// --- Product form

class FormulaireProduit : public Fenetre {
protected:
    // Puts its own save in place of any given by the test. The input is recorded and the
    // completion callback kept in fin, so the test itself decides when the save ends and whether
    // it succeeded, and can look at the form in between.
    NouveauProduitScreen* ouvrir(EntreesProduit e) {
        e.save = [this](const SaisieProduit& s, std::function<void(bool)> fini) {
            saisies.push_back(s);
            fin = std::move(fini);
        };
        DialogueSuperpose* d = ouvrirFormulaireProduit(&fenetre, std::move(e));
        // resultat stays empty as long as the dialog is open, which is how a test tells that a
        // refused save did not close it.
        QObject::connect(d, &DialogueSuperpose::ferme, &fenetre, [this](int r) { resultat = r; });
        return d->findChild<NouveauProduitScreen*>();
    }
    QList<SaisieProduit> saisies;
    std::function<void(bool)> fin;
    std::optional<int> resultat;
};

// A designation made of spaces counts as empty: the warning opens and save is not called.
TEST_F(FormulaireProduit, UneDesignationVideNEnregistreRien) {
    NouveauProduitScreen* f = ouvrir({});
    f->champDesignation()->setText(QStringLiteral("   "));
    f->_valider();
    EXPECT_TRUE(saisies.isEmpty());
    EXPECT_EQ(texteDialogue(&fenetre, "dialogAvertissement"), QStringLiteral("La désignation est obligatoire"));
    EXPECT_EQ(titreDialogue(&fenetre), QStringLiteral("Désignation requise"));
}

TEST_F(FormulaireProduit, LaCreationLitLesNombresCommeIlsSontTapes) {
    EntreesProduit e;
    e.categories = {{3, QStringLiteral("Bières")}, {4, QStringLiteral("Sodas")}};
    e.emballages = {emballage(9, QStringLiteral("Casier 12"))};
    // The default threshold fills the minimum field of a new product and, left untouched, is saved
    // with it as 5.
    e.seuilDefaut = 5;
    NouveauProduitScreen* f = ouvrir(e);
    EXPECT_FALSE(f->modeModification());
    EXPECT_EQ(f->boutonPrincipal()->text(), QStringLiteral("Créer"));
    EXPECT_EQ(f->champMinimum()->text(), QStringLiteral("5"));
    // The first category is chosen from the start, while packaging starts on "—", that is, none.
    EXPECT_EQ(f->categorieChoisie(), QStringLiteral("Bières"));
    EXPECT_EQ(f->choixEmballage()->currentText(), QStringLiteral("—"));
    f->champDesignation()->setText(QStringLiteral("  Flag 65cl "));
    f->champCodeBarre()->setText(QStringLiteral(" 6001 "));
    // The comma is read as the decimal point: 1500,5 becomes 150050 centimes. The designation and
    // the barcode lose the spaces around them.
    f->champPrixAchat()->setText(QStringLiteral("1500,5"));
    f->champPrixVente()->setText(QString());  // empty reads as 0
    f->champCasier()->setText(QStringLiteral("12"));
    f->choixCategorie()->setCurrentIndex(1);
    // Changing the index from code does not emit activated, so it is sent by hand, as a user's
    // choice would do. Index 1 is the second category, Sodas, but the first packaging, since "—"
    // holds index 0.
    Q_EMIT f->choixCategorie()->activated(1);
    f->choixEmballage()->setCurrentIndex(1);
    Q_EMIT f->choixEmballage()->activated(1);
    f->_valider();
    ASSERT_EQ(saisies.size(), 1);
    const SaisieProduit& s = saisies.at(0);
    // No id means a creation; the edit test below expects the product's own.
    EXPECT_FALSE(s.id);
    EXPECT_EQ(s.nom, QStringLiteral("Flag 65cl"));
    EXPECT_EQ(s.codeBarre, QStringLiteral("6001"));
    EXPECT_EQ(s.categorie, QStringLiteral("Sodas"));
    EXPECT_EQ(s.emballageId, 9);
    EXPECT_EQ(s.prixAchat, Montant::centimes(150050));
    EXPECT_EQ(s.pvStandard, Montant());
    EXPECT_EQ(s.qteParCasier, Quantite::entiere(12));
    EXPECT_EQ(s.stockMinimum, Quantite::entiere(5));
    // While the save runs the main button waits; a success closes with the answer.
    EXPECT_FALSE(f->boutonPrincipal()->isEnabled());
    fin(true);
    EXPECT_EQ(resultat, 1);
}

// A value the form cannot hold is refused with a French text: a number never saved as 0 or negative, a
// designation never saved with a control character.
struct CasNombreRefuse {
    const char* nom;
    QLineEdit* (NouveauProduitScreen::*champ)() const;
    QString texte;
    QString message;
};
// Found by GoogleTest when it prints a parameter, so a failure shows the case's name instead of
// raw bytes.
void PrintTo(const CasNombreRefuse& c, std::ostream* os) { *os << c.nom; }

class NombreRefuse : public FormulaireProduit, public ::testing::WithParamInterface<CasNombreRefuse> {};

TEST_P(NombreRefuse, OuvreLAvertissementSansRienEnregistrer) {
    const CasNombreRefuse c = GetParam();
    NouveauProduitScreen* f = ouvrir({});
    // A valid designation comes first so that the field under test is the one thing to refuse. The
    // designation case then overwrites it.
    f->champDesignation()->setText(QStringLiteral("Flag 65cl"));
    (f->*c.champ)()->setText(c.texte);
    // The text was set from code, which gets past the filtering of typed keys, so it is the check
    // made on validation that is exercised here.
    f->_valider();
    EXPECT_TRUE(saisies.isEmpty());
    EXPECT_EQ(titreDialogue(&fenetre), QStringLiteral("Valeur invalide"));
    EXPECT_EQ(texteDialogue(&fenetre, "dialogAvertissement"), c.message);
}

// Letters and negative numbers share one message per field, while an oversized value names the
// field and its limit. The packaging case is one above its limit, 1 000 000 000 against 999 999
// 999. The expected texts hold no-break spaces, so plain ones would not match.
INSTANTIATE_TEST_SUITE_P(
    Champs, NombreRefuse,
    ::testing::Values(
        CasNombreRefuse{"prix_en_lettres", &NouveauProduitScreen::champPrixVente, QStringLiteral("abc"),
                        QStringLiteral("Le prix de vente doit être un nombre positif ou nul.")},
        CasNombreRefuse{"prix_negatif", &NouveauProduitScreen::champPrixVente, QStringLiteral("-650"),
                        QStringLiteral("Le prix de vente doit être un nombre positif ou nul.")},
        CasNombreRefuse{"achat_negatif", &NouveauProduitScreen::champPrixAchat, QStringLiteral("-1"),
                        QStringLiteral("Le prix d'achat doit être un nombre positif ou nul.")},
        CasNombreRefuse{"minimum_negatif", &NouveauProduitScreen::champMinimum, QStringLiteral("-2,5"),
                        QStringLiteral("Le stock minimum doit être un nombre positif ou nul.")},
        // Set as a paste would be: beyond the column, the field is named.
        CasNombreRefuse{
            "prix_quatorze_chiffres", &NouveauProduitScreen::champPrixVente, QStringLiteral("12345678901234"),
            QStringLiteral("Prix de vente : montant trop grand (maximum 999\u00A0999\u00A0999\u00A0999\u00A0FCFA).")},
        CasNombreRefuse{"casier_trop_grand", &NouveauProduitScreen::champCasier, QStringLiteral("1 000 000 000"),
                        QStringLiteral("Quantité par casier : quantité trop grande (maximum 999\u00A0999\u00A0999).")},
        // Pasted with the printer's drawer command in it.
        CasNombreRefuse{"designation_commande_imprimante", &NouveauProduitScreen::champDesignation,
                        QStringLiteral("Flag") + QChar(0x1b) + QStringLiteral("p 65cl"),
                        QStringLiteral("Désignation : caractère de contrôle interdit (U+001B).")}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(FormulaireProduit, LesChampsNePrennentQueCeQuIlsPeuventGarder) {
    NouveauProduitScreen* f = ouvrir({});
    // Sent key by key so that the field filters each one: the minus, the letter and the third
    // decimal are dropped, the space is kept. What remains, "1 250,75", is later saved as 125075
    // centimes.
    QTest::keyClicks(f->champPrixVente(), QStringLiteral("-1 2a50,756"));
    EXPECT_EQ(f->champPrixVente()->text(), QStringLiteral("1 250,75"));
    // Twelve digits before the point is what DECIMAL(14,2) keeps: the thirteenth is not taken.
    QTest::keyClicks(f->champPrixAchat(), QStringLiteral("1234567890123,45"));
    EXPECT_EQ(f->champPrixAchat()->text(), QStringLiteral("123456789012,45"));
    f->champDesignation()->setText(QStringLiteral("Flag 65cl"));
    f->_valider();
    ASSERT_EQ(saisies.size(), 1);
    EXPECT_EQ(saisies.at(0).pvStandard, Montant::centimes(125075));
    // The lengths are capped in the fields themselves, so a longer text cannot be typed.
    EXPECT_EQ(f->champDesignation()->maxLength(), 255);
    EXPECT_EQ(f->champCodeBarre()->maxLength(), 100);
}

TEST_F(FormulaireProduit, SansCategorieNiCasierLaCreationEnvoieDesVides) {
    EntreesProduit e;
    // A whole threshold is shown bare, as "5" in the creation test, and a fractional one with two
    // decimals. The text must read back to the same quantity, 2.5.
    e.seuilDefaut = 2.5;
    e.qteCasierActif = false;
    NouveauProduitScreen* f = ouvrir(e);
    EXPECT_EQ(f->champMinimum()->text(), QStringLiteral("2.50"));
    // With nothing to choose from, the lists are not built and their getters give null, so a
    // caller has to test them. The packaging quantity field does exist, hidden, and its empty text
    // is saved as zero.
    EXPECT_FALSE(f->choixCategorie());
    EXPECT_FALSE(f->choixEmballage());
    EXPECT_TRUE(f->champCasier()->isHidden());
    f->champDesignation()->setText(QStringLiteral("Kirène 1,5L"));
    f->_valider();
    ASSERT_EQ(saisies.size(), 1);
    EXPECT_EQ(saisies.at(0).categorie, QString());
    EXPECT_EQ(saisies.at(0).qteParCasier, Quantite());
    EXPECT_EQ(saisies.at(0).stockMinimum, Quantite::depuisDouble(2.5));
}

// The product refers to a category and a packaging type that are no longer offered. The form falls
// back to the first category and to no packaging, and saving sends these replacements.
TEST_F(FormulaireProduit, LEditionPrerempliEtRetombeSurCeQuiExiste) {
    StockProduit p;
    p.id = 42;
    p.nom = QStringLiteral("Ricard 1L");
    p.codeBarre = QStringLiteral("3163");
    p.categorie = QStringLiteral("Apéritifs");  // no longer a category
    p.emballageId = 77;                         // no longer a packaging type
    // 1250.46 is shown with one decimal, as 1250.5, and the save reads the field's text, so 125050
    // centimes are sent even though nobody touched the price.
    p.prixAchat = Montant::centimes(125046);
    p.pvStandard = Montant::unites(15000);
    p.qteParCasier = Quantite::entiere(6);
    EntreesProduit e;
    e.categories = {{3, QStringLiteral("Spiritueux")}, {4, QStringLiteral("Vins")}};
    e.emballages = {emballage(9, QStringLiteral("Casier 12"))};
    // The field is hidden, but in an edit the product's own 6 is sent back; in a creation the same
    // setting gives zero.
    e.qteCasierActif = false;
    e.produit = p;
    NouveauProduitScreen* f = ouvrir(e);
    EXPECT_EQ(f->boutonPrincipal()->text(), QStringLiteral("Enregistrer"));
    EXPECT_EQ(f->champPrixAchat()->text(), QStringLiteral("1250.5"));
    EXPECT_EQ(f->champPrixVente()->text(), QStringLiteral("15000"));
    EXPECT_EQ(f->champMinimum()->text(), QString());
    EXPECT_EQ(f->choixCategorie()->currentText(), QStringLiteral("Spiritueux"));
    EXPECT_EQ(f->choixEmballage()->currentText(), QStringLiteral("—"));
    f->_valider();
    ASSERT_EQ(saisies.size(), 1);
    const SaisieProduit& s = saisies.at(0);
    EXPECT_EQ(s.id, 42);
    EXPECT_EQ(s.categorie, QStringLiteral("Spiritueux"));
    EXPECT_FALSE(s.emballageId);
    EXPECT_EQ(s.prixAchat, Montant::centimes(125050));
    EXPECT_EQ(s.stockMinimum, Quantite());
    EXPECT_EQ(s.qteParCasier, Quantite::entiere(6));  // hidden, kept
    // A refused save leaves the form open with its values.
    fin(false);
    EXPECT_FALSE(resultat);
    EXPECT_EQ(texteDialogue(&fenetre, "dialogAvertissement"), QStringLiteral("Erreur lors de la modification"));
    EXPECT_EQ(f->champDesignation()->text(), QStringLiteral("Ricard 1L"));
    EXPECT_TRUE(f->boutonPrincipal()->isEnabled());
}

TEST_F(FormulaireProduit, SansCategoriesLEditionGardeCelleDuProduit) {
    StockProduit p;
    p.id = 1;
    p.nom = QStringLiteral("Bissap");
    p.categorie = QStringLiteral("Jus");
    // No categories are passed, so there is no list to fall back on and the product's own name is
    // sent unchanged. Compare the test above, where a list that lacks the name replaces it with
    // its first entry.
    EntreesProduit e;
    e.produit = p;
    NouveauProduitScreen* f = ouvrir(e);
    f->_valider();
    ASSERT_EQ(saisies.size(), 1);
    EXPECT_EQ(saisies.at(0).categorie, QStringLiteral("Jus"));
}

// --- Stock correction

struct CasCorrection {
    const char* nom;
    QString quantite;
    QString motif;
    std::optional<double> envoyee;  // nothing: refused with the error below
    QString erreur;
};
void PrintTo(const CasCorrection& c, std::ostream* os) { *os << c.nom; }

class Correction : public Fenetre, public ::testing::WithParamInterface<CasCorrection> {};

TEST_P(Correction, LitLaQuantiteEtExigeUnMotif) {
    const CasCorrection c = GetParam();
    StockProduit p;
    p.nom = QStringLiteral("Flag 65cl");
    std::optional<double> recue;
    QString motifRecu;
    // The callback answers at once, so the dialog closes inside _submit. It writes to locals of
    // the test, which outlive that call.
    auto* d = new FormCorrectionStock(&fenetre, p, QStringLiteral("boutique"), 4,
                                      [&](double q, const QString& m, std::function<void()> fini) {
                                          recue = q;
                                          motifRecu = m;
                                          fini();
                                      });
    // An accepted submission may destroy the dialog, after which d would dangle. The guarded
    // pointer turns null instead, and everything after _submit goes through it.
    QPointer<FormCorrectionStock> garde(d);
    d->_qteC()->setText(c.quantite);
    d->champMotif()->setPlainText(c.motif);
    d->_submit();
    // Covers both outcomes: a refused case expects recue to be still empty, that is, the callback
    // not called.
    EXPECT_EQ(recue, c.envoyee);
    if (c.envoyee) {
        EXPECT_EQ(motifRecu, c.motif.trimmed());
        EXPECT_TRUE(!garde || garde->estFerme());
    } else {
        ASSERT_TRUE(garde);
        EXPECT_EQ(garde->texteErreur(), c.erreur);
        // The quantity is left as typed, so the user can mend it.
        EXPECT_EQ(garde->_qteC()->text(), c.quantite);
    }
}

// Zero is a valid count, unlike in the return screen, and the current quantity, 4, is sent as
// well: the form does not drop a correction that changes nothing. A reason made of spaces counts
// as missing.
INSTANTIATE_TEST_SUITE_P(
    Saisies, Correction,
    ::testing::Values(CasCorrection{"virgule_decimale", QStringLiteral("12,5"), QStringLiteral("casse"), 12.5, {}},
                      CasCorrection{"espaces_autour", QStringLiteral(" 7 "), QStringLiteral(" recomptage "), 7.0, {}},
                      CasCorrection{"zero_permis", QStringLiteral("0"), QStringLiteral("vol"), 0.0, {}},
                      CasCorrection{"quantite_inchangee", QStringLiteral("4"), QStringLiteral("contrôle"), 4.0, {}},
                      CasCorrection{"negative", QStringLiteral("-1"), QStringLiteral("x"), std::nullopt,
                                    QStringLiteral("Quantité invalide")},
                      CasCorrection{"lettres", QStringLiteral("dix"), QStringLiteral("x"), std::nullopt,
                                    QStringLiteral("Quantité invalide")},
                      CasCorrection{"vide", QString(), QStringLiteral("x"), std::nullopt,
                                    QStringLiteral("Quantité invalide")},
                      CasCorrection{"motif_vide", QStringLiteral("3"), QStringLiteral("   "), std::nullopt,
                                    QStringLiteral("Le motif est obligatoire")}),
    [](const auto& i) { return std::string(i.param.nom); });

// The side given as "magasin" or "boutique" changes the title. The unit is put in the plural for
// 3, and the field starts from the current quantity with at most one decimal here: 3 stays "3",
// 2.46 becomes "2.5".
TEST_F(Fenetre, LaCorrectionMontreLeCoteEtLaQuantiteActuelle) {
    StockProduit p;
    p.nom = QStringLiteral("Castel 65cl");
    p.unite = QStringLiteral("bouteille");
    auto* magasin = new FormCorrectionStock(&fenetre, p, QStringLiteral("magasin"), 3.0, {});
    EXPECT_EQ(magasin->titre(), QStringLiteral("Corriger le stock (Magasin)"));
    EXPECT_EQ(magasin->texteActuel(), QStringLiteral("Actuel : 3 bouteilles"));
    EXPECT_EQ(magasin->_qteC()->text(), QStringLiteral("3"));
    // Closed before the second form is made, so that the two are not open together.
    magasin->fermer(0);
    auto* boutique = new FormCorrectionStock(&fenetre, p, QStringLiteral("boutique"), 2.46, {});
    EXPECT_EQ(boutique->titre(), QStringLiteral("Corriger le stock (Boutique)"));
    EXPECT_EQ(boutique->_qteC()->text(), QStringLiteral("2.5"));
    // An error, then a valid submission: the error goes.
    boutique->champMotif()->setPlainText(QString());
    // The quantity field still holds its valid starting value, so the missing reason is what is
    // refused. The empty callback passed in is not reached.
    boutique->_submit();
    EXPECT_EQ(boutique->texteErreur(), QStringLiteral("Le motif est obligatoire"));
}

// --- Categories

class Categories : public Fenetre {
protected:
    // Both operations only record the request and keep the completion callback, so a test can look
    // at the dialog while the answer is pending and then give the answer it wants.
    CategoriesDialog* ouvrir(QList<StockCategorie> cats) {
        auto* d = new CategoriesDialog(
            &fenetre, std::move(cats),
            [this](const QString& nom, FinAjoutCategorie fini) {
                ajouts << nom;
                finAjout = std::move(fini);
            },
            [this](qint64 id, const QString& nom, std::function<void(SuppressionCategorie)> fini) {
                suppressions << QStringLiteral("%1:%2").arg(id).arg(nom);
                finSuppression = std::move(fini);
            });
        d->ouvrir();
        return d;
    }
    // Puts id and name in one string, so a single comparison checks the content, the ids and the
    // order of the rows.
    static QStringList noms(const CategoriesDialog* d) {
        QStringList r;
        for (const StockCategorie& c : d->_cats()) r << QStringLiteral("%1:%2").arg(c.id).arg(c.nom);
        return r;
    }
    QStringList ajouts, suppressions;
    FinAjoutCategorie finAjout;
    std::function<void(SuppressionCategorie)> finSuppression;
};

TEST_F(Categories, AjoutRefuseOuRangeParNom) {
    CategoriesDialog* d = ouvrir({{1, QStringLiteral("Bières")}, {2, QStringLiteral("Vins")}});
    // A blank name is ignored without a word: no request and no error.
    d->entree()->setText(QStringLiteral("   "));
    d->_add();
    EXPECT_TRUE(ajouts.isEmpty());
    EXPECT_EQ(d->texteErreur(), QString());

    // "Vins" is already in the list and is requested all the same: the answer decides whether it
    // is a duplicate. The request carries the trimmed name while the field keeps its spaces.
    d->entree()->setText(QStringLiteral(" Vins "));
    d->_add();
    EXPECT_EQ(ajouts, QStringList{QStringLiteral("Vins")});
    EXPECT_TRUE(d->ajoutEnCours());
    // A refusal without a sentence of its own gets the dialog's wording, that the category exists.
    finAjout(false, QString());
    EXPECT_EQ(d->texteErreur(), QStringLiteral("Cette catégorie existe déjà."));
    EXPECT_EQ(d->entree()->text(), QStringLiteral(" Vins "));

    d->entree()->setText(QStringLiteral("Eaux"));
    d->_add();
    EXPECT_EQ(d->texteErreur(), QString());  // cleared when the next one starts
    finAjout(true, QString());
    // The new row is slotted in by name, between Bières and Vins, with -1 standing in for its id.
    EXPECT_EQ(noms(d), (QStringList{QStringLiteral("1:Bières"), QStringLiteral("-1:Eaux"), QStringLiteral("2:Vins")}));
    EXPECT_TRUE(d->entree()->text().isEmpty());
    // A row added here has no id yet: its bin does nothing.
    d->_delete(d->_cats().at(1));
    EXPECT_TRUE(suppressions.isEmpty());
}

// The service's refusal is the sentence shown, the typed name kept to be mended.
TEST_F(Categories, LeRefusDuServiceEstLaPhraseAffichee) {
    CategoriesDialog* d = ouvrir({{1, QStringLiteral("Bières")}});
    const QString nom = QStringLiteral("Vins") + QChar(0x1b) + QStringLiteral("p");
    d->entree()->setText(nom);
    d->_add();
    finAjout(false, QStringLiteral("Nom : caractère de contrôle interdit (U+001B)."));
    EXPECT_EQ(d->texteErreur(), QStringLiteral("Nom : caractère de contrôle interdit (U+001B)."));
    EXPECT_EQ(d->entree()->text(), nom);
    // After a refusal the list is unchanged; a row is added only once the answer is a success.
    EXPECT_EQ(noms(d), QStringList{QStringLiteral("1:Bières")});
}

TEST_F(Categories, UneCategorieEnUsageResteEtLaDerniereSupprimeeLaisseLeMessage) {
    CategoriesDialog* d = ouvrir({{5, QStringLiteral("Bières")}});
    d->_delete(d->_cats().at(0));
    EXPECT_EQ(suppressions, QStringList{QStringLiteral("5:Bières")});
    // The id is held as being deleted until the answer comes, and the row stays in the list
    // meanwhile.
    EXPECT_TRUE(d->suppressionsEnCours().contains(5));
    // The first flag says that products use the category, the second that it was deleted. In use,
    // the row stays and the warning bar names it.
    finSuppression({true, false});
    ASSERT_TRUE(BarreMessage::courante(&fenetre));
    EXPECT_EQ(BarreMessage::courante(&fenetre)->texte(),
              QStringLiteral("\"Bières\" est utilisée par des produits — impossible de supprimer."));
    EXPECT_EQ(BarreMessage::courante(&fenetre)->genre(), BarreMessage::Genre::avertissement);
    EXPECT_EQ(d->_cats().size(), 1);
    // The same row can be asked for again once the first answer is in. This time it goes, and with
    // the list empty the placeholder label takes its place.
    d->_delete(d->_cats().at(0));
    finSuppression({false, true});
    EXPECT_TRUE(d->_cats().isEmpty());
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("aucuneCategorie")));
}

// --- Column choices

struct CasColonnes {
    // The three switches in the order colonnesListe takes them, with the column ids expected, in
    // display order.
    const char* nom;
    bool balance, magasin, casier;
    QStringList offertes;
};
void PrintTo(const CasColonnes& c, std::ostream* os) { *os << c.nom; }

class ColonnesOffertes : public Fenetre, public ::testing::WithParamInterface<CasColonnes> {};

TEST_P(ColonnesOffertes, SuiventLesInterrupteurs) {
    const CasColonnes c = GetParam();
    QStringList ids;
    // The ids are compared as a list, so a column in the wrong place fails just as a missing one
    // does.
    for (const auto& choix : colonnesstock::colonnesListe(c.balance, c.magasin, c.casier)) ids << choix.id;
    EXPECT_EQ(ids, c.offertes);
}

// Five columns are offered whatever the switches. Turning on magasin alone puts stock_total after
// categorie; qte_casier and poids appear in the case with all three on.
INSTANTIATE_TEST_SUITE_P(
    Interrupteurs, ColonnesOffertes,
    ::testing::Values(
        CasColonnes{
            "tous_eteints", false, false, false, {"code_barre", "categorie", "consignation", "pa", "decouvert"}},
        CasColonnes{
            "tous_allumes",
            true,
            true,
            true,
            {"code_barre", "qte_casier", "categorie", "stock_total", "consignation", "pa", "decouvert", "poids"}},
        CasColonnes{"magasin_seul",
                    false,
                    true,
                    false,
                    {"code_barre", "categorie", "stock_total", "consignation", "pa", "decouvert"}}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(Fenetre, LesCasesDeLaListeAgissentAussitot) {
    QStringList appels;
    // The set passed in holds the hidden columns, so "pa" starts unticked and the others ticked.
    auto* d = new ColonnesDialog(&fenetre, {QStringLiteral("pa")}, false, false, true, [&](const QString& id, bool v) {
        appels << id + (v ? QStringLiteral("+") : QStringLiteral("-"));
    });
    d->ouvrir();
    EXPECT_FALSE(d->caseDe(QStringLiteral("pa"))->isChecked());
    EXPECT_TRUE(d->caseDe(QStringLiteral("code_barre"))->isChecked());
    // A column that is not offered has no box and its getter gives null, so poids must be checked
    // for before use.
    EXPECT_FALSE(d->caseDe(QStringLiteral("poids")));
    d->caseDe(QStringLiteral("code_barre"))->setChecked(false);
    d->caseDe(QStringLiteral("pa"))->setChecked(true);
    // Each tick is reported as it happens, with no confirmation step: "-" for a column hidden, "+"
    // for one shown again. The hidden set follows, losing pa and gaining code_barre.
    EXPECT_EQ(appels, (QStringList{QStringLiteral("code_barre-"), QStringLiteral("pa+")}));
    EXPECT_EQ(d->_masquees(), QSet<QString>{QStringLiteral("code_barre")});
}

// Without the designation the document is made by category: the note appears and the columns that
// describe a single product are greyed out, while valo_pa stays available.
TEST_F(Fenetre, SansDesignationLeDocumentPasseParCategorie) {
    QStringList appels;
    auto* d = new ColonnesPdfDialog(&fenetre, {}, [&](const QString& id, bool v) {
        appels << id + (v ? QStringLiteral("+") : QStringLiteral("-"));
    });
    d->ouvrir();
    EXPECT_FALSE(d->noteVisible());
    d->caseDe(QStringLiteral("designation"))->setChecked(false);
    EXPECT_TRUE(d->noteVisible());
    for (const char* id : {"qte_casier", "stock", "pa", "pv", "consignation"})
        EXPECT_FALSE(d->caseDe(QString::fromLatin1(id))->isEnabled()) << id;
    EXPECT_TRUE(d->caseDe(QStringLiteral("valo_pa"))->isEnabled());
    // One of the two must stay.
    d->caseDe(QStringLiteral("categorie"))->setChecked(false);
    EXPECT_TRUE(d->caseDe(QStringLiteral("categorie"))->isChecked());
    ASSERT_TRUE(BarreMessage::courante(&fenetre));
    EXPECT_EQ(BarreMessage::courante(&fenetre)->texte(), QStringLiteral("Désignation ou Catégorie doit rester coché"));
    EXPECT_EQ(appels, QStringList{QStringLiteral("designation-")});
    // The same rule from the other side: with designation back and categorie off, unticking
    // designation is undone, and categorie is the one column left hidden.
    d->caseDe(QStringLiteral("designation"))->setChecked(true);
    d->caseDe(QStringLiteral("categorie"))->setChecked(false);
    d->caseDe(QStringLiteral("designation"))->setChecked(false);
    EXPECT_TRUE(d->caseDe(QStringLiteral("designation"))->isChecked());
    EXPECT_EQ(d->_masquees(), QSet<QString>{QStringLiteral("categorie")});
}

}  // namespace
