// Preview window: opening, page edit, page keys, zoom, shortcuts, generation once per showing,
// search, outline, printing and incremental layout, driven by keys on the real window.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

#include "app/ModuleApplication.h"
#include "controls/NumEdit.h"
#include "controls/NumberText.h"
#include "controls/SpeedButton.h"
#include "framework/C_Print_Form5.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Translator.h"
#include "framework/PageViewer.h"
#include "framework/PreviewPanels.h"
#include "framework/U_Preview.h"
#include "reporting/Report.h"

namespace {

// A4 portrait, 36 lines a page, a group every 40 rows; row 150 holds the only "Zebu".
struct SmallReport {
    // GRUPO is "Grupo " followed by i/40 + 1. With 180 rows, indexes 0..179 give Grupo 1 to Grupo
    // 5. Index 150 falls in Grupo 4 and is the only row named "Boi Zebu".
    rpt::MemoryRowSource rows{{"GRUPO", "NOME"}};
    rpt::Report report;
    // Incremented by BeforePrint, so it counts how many times the report has been generated.
    int runs = 0;

    // count 0 leaves the source empty, for tests that add their own rows.
    explicit SmallReport(int count = 180) {
        for (int i = 0; i < count; ++i)
            rows.addRow({QStringLiteral("Grupo %1").arg(i / 40 + 1),
                         i == 150 ? QStringLiteral("Boi Zebu") : QStringLiteral("Linha %1").arg(i + 1)});
        report.pageHeader.height = 12;
        report.pageHeader.label("ppTitle", "Lista de teste", {0, 2, 100, 6}, {"Arial", 12, true});
        rpt::Group &g = report.addGroup("ppGroup1", "GRUPO");
        g.header.height = 7;
        g.header.field("ppGrupo", "GRUPO", {0, 1, 80, 5}, {"Arial", 9, true});
        report.detail.height = 7;
        report.detail.field("ppNome", "NOME", {10, 1, 80, 5}, {"Arial", 9});
        report.pageFooter.height = 8;
        report.pageFooter.sysVar("ppPage", rpt::SysVarKind::PageNumber, {150, 2, 40, 5}, {}, rpt::Align::Right);
        report.setRowSource(&rows);
        // The lambda captures this, so the SmallReport must outlive every run of its report.
        report.BeforePrint = [this] { ++runs; };
    }
};

// Returns the named descendant. A missing one records a failure but still returns null, so the
// caller decides whether to go on.
template <class T> T *child(QWidget &w, const char *name) {
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class PreviewTest : public ::testing::Test {
protected:
    // The hook collects warning texts into errors instead of opening a box, which would block the
    // test inside a modal loop.
    void SetUp() override {
        app::setWarningBoxHook([this](const QString &text, const QString &) { errors << text; });
    }
    // Clearing the hook keeps later code from writing into this fixture after it is destroyed.
    void TearDown() override { app::setWarningBoxHook({}); }

    // Opens the window on the report and runs body inside the modal loop; closes it after.
    void runPreview(TF_Preview &w, rpt::Report &report, const std::function<void()> &body) {
        bool ran = false;
        // Execute runs a modal loop and returns only when the window closes. The body is therefore
        // queued with a zero timer and runs inside that loop, after the window is active (or
        // forced active) and Executed() is true.
        QTimer::singleShot(0, &w, [&] {
            if (!QTest::qWaitForWindowActive(&w)) QApplication::setActiveWindow(&w);
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.Executed(); }, 2000));
            body();
            ran = true;
            // Closing ends the modal loop so Execute returns. ran proves the body actually ran.
            if (w.isVisible()) w.close();
        });
        w.Execute(&report);
        EXPECT_TRUE(ran);
    }

    // True once the viewer has laid out all pages. Gives up after 10 s.
    static bool waitFinished(TF_Preview &w) {
        return QTest::qWaitFor([&] { return w.ppViewer1->Finished(); }, 10000);
    }

    QStringList errors;
};

TEST_F(PreviewTest, OpensOnPageOneAtPageWidthWithThePageEditFocused) {
    SmallReport r;
    TF_Preview w;
    runPreview(w, r.report, [&] {
        auto *viewer = child<framework::TppViewer>(w, "ppViewer1");
        auto *edit = child<controls::TNumEdit>(w, "NumEdit1");
        EXPECT_EQ(viewer->AbsolutePageNo(), 1);
        EXPECT_EQ(viewer->ZoomSetting(), framework::zsPageWidth);
        EXPECT_EQ(child<QComboBox>(w, "AdrockComboBox1")->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(edit->Value(), 1);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_TRUE(w.isMaximized());
        // The page fills the viewer's width less the dead space (and the scroll bar).
        const double pagePx = viewer->PixelsPerMM() * 210;
        const int room = viewer->viewport()->width() - 2 * viewer->DeadSpace();
        EXPECT_LE(pagePx, room + 1);
        EXPECT_GE(pagePx, room - 1);
        ASSERT_TRUE(waitFinished(w));
        // 180 rows at 36 lines a page, plus group headers, give at least 5 pages.
        EXPECT_GE(viewer->PageCount(), 5);
        EXPECT_EQ(child<QLabel>(w, "L_Status")->text(),
                  QStringLiteral("Página 1 de %1").arg(viewer->PageCount()));
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    });
}

TEST_F(PreviewTest, TypedPageAndEnterShowsThatPage) {
    SmallReport r;
    TF_Preview w;
    runPreview(w, r.report, [&] {
        ASSERT_TRUE(waitFinished(w));
        QTest::keyClick(w.NumEdit1, Qt::Key_3);
        QTest::keyClick(w.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(w.ppViewer1->AbsolutePageNo(), 3);
        EXPECT_EQ(w.NumEdit1->text(), QStringLiteral("3"));
        EXPECT_EQ(QApplication::focusWidget(), w.NumEdit1);
    });
}

// What the page edit does with its value on Enter: a whole number goes to the viewer as it is
// (the viewer keeps it inside the report); anything else is a conversion error, page unchanged.
TEST_F(PreviewTest, PageEditValueOnEnter) {
    struct Case { const char *text; int page; bool error; };
    // From page 2: "2,5" is not whole and "99999999999" does not fit, so both show an error and
    // stay on page 2. "50" goes to the last page (page -1), "0" goes to page 1 and "4" to page 4,
    // all without an error.
    const Case cases[] = {{"2,5", 2, true}, {"99999999999", 2, true}, {"50", -1, false},
                          {"0", 1, false}, {"4", 4, false}};
    SmallReport r;
    TF_Preview w;
    runPreview(w, r.report, [&] {
        ASSERT_TRUE(waitFinished(w));
        const int last = w.ppViewer1->PageCount();
        for (const Case &c : cases) {
            // Every case starts from page 2, so "page unchanged" is observable as 2.
            w.ppViewer1->GotoPage(2);
            errors.clear();
            w.NumEdit1->setText(QString::fromLatin1(c.text));  // as a paste leaves it
            QTest::keyClick(w.NumEdit1, Qt::Key_Return);
            EXPECT_EQ(w.ppViewer1->AbsolutePageNo(), c.page < 0 ? last : c.page) << c.text;
            EXPECT_EQ(errors.size(), c.error ? 1 : 0) << c.text;
            if (c.error && !errors.isEmpty()) {
                EXPECT_TRUE(errors[0].contains(QStringLiteral("não é um valor inteiro válido"))) << c.text;
            }
        }
    });
}

// The conversion error speaks the window's language.
TEST_F(PreviewTest, PageEditErrorFollowsTheLanguage) {
    SmallReport r;
    TF_Preview w;
    runPreview(w, r.report, [&] {
        ASSERT_TRUE(waitFinished(w));
        // Each language number is applied in turn, and the error for the same "2,5" must carry
        // that language's words.
        const struct { int language; const char *words; } cases[] = {
            {2, "no es un valor entero válido"}, {3, "is not a valid whole number"}, {1, "não é um valor inteiro válido"}};
        for (const auto &c : cases) {
            w.siLang_F_Preview->apply(c.language);
            errors.clear();
            w.NumEdit1->setText(QStringLiteral("2,5"));
            QTest::keyClick(w.NumEdit1, Qt::Key_Return);
            ASSERT_EQ(errors.size(), 1) << c.language;
            EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.words))) << errors[0].toStdString();
        }
    });
}

TEST(PreviewPageNumber, ConvertsOnlyWholeNumbersThatFit) {
    // PageNumberOf takes a double. Whole values that fit in an int pass unchanged, negatives and
    // 2147483647 included. 2147483648, 1e300 and 1.5 throw runtime_error.
    EXPECT_EQ(TF_Preview::PageNumberOf(3), 3);
    EXPECT_EQ(TF_Preview::PageNumberOf(-2), -2);
    EXPECT_EQ(TF_Preview::PageNumberOf(2147483647.0), 2147483647);
    EXPECT_THROW(TF_Preview::PageNumberOf(2147483648.0), std::runtime_error);
    EXPECT_THROW(TF_Preview::PageNumberOf(1e300), std::runtime_error);
    EXPECT_THROW(TF_Preview::PageNumberOf(1.5), std::runtime_error);
}

// Page keys in the page edit. Positions: 0 top, -1 bottom, else that many scroll steps.
TEST_F(PreviewTest, PageKeys) {
    struct Case {
        const char *what;
        int page, pos;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int wantPage, wantPos;  // wantPage -1: the last page
    };
    // PgDn at a page's bottom goes to the next page's top, and PgUp at a page's top goes to the
    // previous page's bottom. On page 1, PgUp only moves to the bottom, and on the last page PgDn
    // only to the top. Inside a page both keys move 10 steps. Ctrl+Shift+Home and Ctrl+Shift+End
    // scroll within the page.
    const Case cases[] = {
        {"PgDn at bottom of page 2", 2, -1, Qt::Key_PageDown, Qt::NoModifier, 3, 0},
        {"PgUp at top of page 3", 3, 0, Qt::Key_PageUp, Qt::NoModifier, 2, -1},
        {"PgUp at top of page 1", 1, 0, Qt::Key_PageUp, Qt::NoModifier, 1, -1},
        {"PgDn inside the page", 2, 0, Qt::Key_PageDown, Qt::NoModifier, 2, 10},
        {"PgUp inside the page", 2, 12, Qt::Key_PageUp, Qt::NoModifier, 2, 2},
        {"PgDn at bottom of the last page", -1, -1, Qt::Key_PageDown, Qt::NoModifier, -1, 0},
        {"End", 2, 0, Qt::Key_End, Qt::NoModifier, 2, -1},
        {"Ctrl+End", 2, 0, Qt::Key_End, Qt::ControlModifier, -1, 0},
        {"Home", 3, -1, Qt::Key_Home, Qt::NoModifier, 3, 0},
        {"Ctrl+Home", 3, -1, Qt::Key_Home, Qt::ControlModifier, 1, 0},
        {"Ctrl+Shift+Home scrolls", 3, -1, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, 3, 0},
        {"Ctrl+Shift+End scrolls", 3, 0, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, 3, -1},
        {"Down", 2, 0, Qt::Key_Down, Qt::NoModifier, 2, 1},
        {"Up", 2, 3, Qt::Key_Up, Qt::NoModifier, 2, 2},
    };
    SmallReport r;
    TF_Preview w;
    runPreview(w, r.report, [&] {
        ASSERT_TRUE(waitFinished(w));
        framework::TppViewer *v = w.ppViewer1;
        // At 100% the page is taller than the viewer, so it can scroll. The assertion guarantees
        // room for the 12-step position that one case uses.
        w.AdrockComboBox1->setCurrentText(QStringLiteral("100%"));  // a page well taller than the viewer
        QScrollBar *bar = v->verticalScrollBar();
        const int last = v->PageCount();
        const int step = bar->singleStep();
        ASSERT_GT(bar->maximum(), 12 * step) << "the page must be taller than the viewer";
        // Maps a case position to a scroll bar value: -1 becomes the maximum and n becomes n
        // single steps.
        const auto posOf = [&](int p) { return p < 0 ? bar->maximum() : p * step; };
        for (const Case &c : cases) {
            v->GotoPage(c.page < 0 ? last : c.page);
            bar->setValue(posOf(c.pos));
            QTest::keyClick(w.NumEdit1, c.key, c.mods);
            EXPECT_EQ(v->AbsolutePageNo(), c.wantPage < 0 ? last : c.wantPage) << c.what;
            EXPECT_EQ(bar->value(), posOf(c.wantPos)) << c.what;
            // After every key the page edit must show the page the viewer shows.
            EXPECT_EQ(w.NumEdit1->Value(), v->AbsolutePageNo()) << c.what;
        }
        // Left and right move the horizontal position by one step.
        w.AdrockComboBox1->setCurrentText(QStringLiteral("150%"));
        QScrollBar *h = v->horizontalScrollBar();
        ASSERT_GT(h->maximum(), 2 * h->singleStep());
        h->setValue(0);
        QTest::keyClick(w.NumEdit1, Qt::Key_Right);
        EXPECT_EQ(h->value(), h->singleStep());
        QTest::keyClick(w.NumEdit1, Qt::Key_Left);
        EXPECT_EQ(h->value(), 0);
    });
}

TEST_F(PreviewTest, ZoomList) {
    SmallReport r;
    TF_Preview w;
    runPreview(w, r.report, [&] {
        framework::TppViewer *v = w.ppViewer1;
        QComboBox *zoom = w.AdrockComboBox1;
        QStringList items;
        for (int i = 0; i < zoom->count(); ++i) items << zoom->itemText(i);
        EXPECT_EQ(items, (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%",
                                      "75%", "100%", "150%"}));
        EXPECT_FALSE(zoom->isEditable());

        // Choosing from the list hands focus back to the page edit, so the page keys keep working.
        zoom->setFocus();
        zoom->setCurrentText(QStringLiteral("Tamanho Normal"));
        const double normal = v->PixelsPerMM();
        const QSize normalSize = v->widget()->size();
        EXPECT_EQ(QApplication::focusWidget(), w.NumEdit1);  // back to the page edit
        zoom->setCurrentText(QStringLiteral("50%"));
        // 50% is exactly half the Normal Size scale. 100% equals Normal Size in scale and in
        // widget size, but it is reported as a percentage.
        EXPECT_DOUBLE_EQ(v->PixelsPerMM(), normal / 2);
        zoom->setCurrentText(QStringLiteral("100%"));
        EXPECT_DOUBLE_EQ(v->PixelsPerMM(), normal);
        EXPECT_EQ(v->widget()->size(), normalSize);
        EXPECT_EQ(v->ZoomSetting(), framework::zsPercentage);
        EXPECT_EQ(v->ZoomPercentage(), 100);

        zoom->setCurrentText(QStringLiteral("Página Inteira"));
        EXPECT_EQ(v->ZoomSetting(), framework::zsWholePage);
        // Whole Page leaves no vertical scrolling: the 297 height at this scale fits the viewport
        // minus dead space, within 1 pixel.
        EXPECT_EQ(v->verticalScrollBar()->maximum(), 0);  // the whole page fits
        EXPECT_LE(v->PixelsPerMM() * 297, v->viewport()->height() - 2 * v->DeadSpace() + 1);
    });
}

// The zoom follows the item, not its caption: a window translated to Spanish or English zooms
// as the Portuguese one does.
TEST_F(PreviewTest, TranslatedZoomList) {
    const QStringList spanish{"Ancho de Página", "Página Entera", "Tamaño Normal", "10%", "25%", "50%",
                              "75%", "100%", "150%"};
    const QStringList english{"Page Width", "Whole Page", "Normal Size", "10%", "25%", "50%", "75%", "100%", "150%"};
    struct Want {
        framework::TppZoomSetting setting;
        int percent;  // for zsPercentage
    };
    // One entry per list index, in the same order as the items. Index 2, Normal Size, is a 100
    // percentage.
    const Want wants[] = {{framework::zsPageWidth, 0},   {framework::zsWholePage, 0}, {framework::zsPercentage, 100},
                          {framework::zsPercentage, 10}, {framework::zsPercentage, 25}, {framework::zsPercentage, 50},
                          {framework::zsPercentage, 75}, {framework::zsPercentage, 100}, {framework::zsPercentage, 150}};
    for (const QStringList &captions : {spanish, english}) {
        SCOPED_TRACE(captions.first().toStdString());
        SmallReport r;
        TF_Preview w;
        QComboBox *zoom = w.AdrockComboBox1;
        ASSERT_EQ(zoom->count(), captions.size());
        // Captions are replaced before the window opens. The zoom can then only follow the index,
        // since no Portuguese text remains.
        for (int i = 0; i < zoom->count(); ++i) zoom->setItemText(i, captions[i]);
        runPreview(w, r.report, [&] {
            framework::TppViewer *v = w.ppViewer1;
            // From the last item back, so every choice is a change.
            for (int i = zoom->count() - 1; i >= 0; --i) {
                zoom->setCurrentText(captions[i]);
                ASSERT_EQ(zoom->currentIndex(), i);
                EXPECT_EQ(v->ZoomSetting(), wants[i].setting) << i;
                if (wants[i].setting == framework::zsPercentage) {
                    EXPECT_EQ(v->ZoomPercentage(), wants[i].percent) << i;
                }
            }
        });
    }
}

// Ctrl+Z moves to the zoom list, Ctrl+G to the page edit and Ctrl+F to the search field, from
// whichever control holds focus. Escape closes the window.
TEST_F(PreviewTest, ShortcutsFromAnyControl) {
    SmallReport r;
    TF_Preview w;
    runPreview(w, r.report, [&] {
        QTest::keyClick(w.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), w.AdrockComboBox1);
        QTest::keyClick(w.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), w.NumEdit1);
        QTest::keyClick(w.NumEdit1, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), w.E_Pesquisa);
        QTest::keyClick(w.E_Pesquisa, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), w.AdrockComboBox1);
        QTest::keyClick(w.AdrockComboBox1, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    });
    // None of the focus moves above made the report generate again.
    EXPECT_EQ(r.runs, 1);
}

TEST_F(PreviewTest, PrintShortcutPrintsThroughThePrinterSetup) {
    SmallReport r;
    TF_Preview w;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    int setups = 0;
    // The hook takes the place of the printer dialog. It sends output to a PDF file and returns
    // true to go ahead. setups proves it is asked exactly once.
    w.ppViewer1->PrinterSetup = [&](QPrinter &printer) {
        ++setups;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    runPreview(w, r.report, [&] {
        QTest::keyClick(w.NumEdit1, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(setups, 1);
        // Printing needs every page, so the layout has finished by the time Ctrl+P returns.
        EXPECT_TRUE(w.ppViewer1->Finished());
        EXPECT_EQ(QApplication::focusWidget(), w.NumEdit1);
    });
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The file must begin with the PDF signature "%PDF-".
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PreviewTest, GeneratesOncePerShowing) {
    SmallReport r;
    TF_Preview w;
    runPreview(w, r.report, [&] {
        // Leaving and re-entering the page edit, the zoom shortcuts and a zoom change must not
        // generate the report again.
        EXPECT_EQ(r.runs, 1);
        w.AdrockComboBox1->setFocus();  // the page edit is left ...
        QApplication::processEvents();
        w.NumEdit1->setFocus();         // ... and entered again
        QApplication::processEvents();
        QTest::keyClick(w.AdrockComboBox1, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(w.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(r.runs, 1);
        w.AdrockComboBox1->setCurrentText(QStringLiteral("150%"));
    });
    // Showing the same window again generates again.
    runPreview(w, r.report, [&] {
        // A second Execute of the same window generates again. It starts at page 1 and page width,
        // although 150% was chosen before it closed.
        EXPECT_EQ(r.runs, 2);
        EXPECT_EQ(w.ppViewer1->AbsolutePageNo(), 1);
        EXPECT_EQ(w.NumEdit1->Value(), 1);
        // The list reads page width again, and so does the page.
        EXPECT_EQ(w.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(w.ppViewer1->ZoomSetting(), framework::zsPageWidth);
    });
}

TEST_F(PreviewTest, SearchFindsAndShowsTextOnALaterPage) {
    SmallReport r;
    TF_Preview w;
    runPreview(w, r.report, [&] {
        ASSERT_TRUE(waitFinished(w));
        framework::TppViewer *v = w.ppViewer1;
        int expected = -1;
        // Scans the laid-out pages for the only "Zebu". It must lie past page 2, so the search has
        // to move the view.
        for (int p = 0; p < v->PageCount(); ++p)
            if (v->Page(p)->text().contains(QStringLiteral("Zebu"))) expected = p + 1;
        ASSERT_GT(expected, 2);

        QTest::keyClick(w.NumEdit1, Qt::Key_F, Qt::ControlModifier);
        // Typed in lower case against the printed "Zebu", so the search must ignore case.
        QTest::keyClicks(w.E_Pesquisa, QStringLiteral("zebu"));
        QTest::keyClick(w.E_Pesquisa, Qt::Key_Return);
        EXPECT_EQ(v->AbsolutePageNo(), expected);
        EXPECT_EQ(w.NumEdit1->Value(), expected);
        ASSERT_TRUE(v->HasHit());
        // The highlight sits on the word, right of where the run starts, and is in view.
        const QRectF hit = v->HitRect();
        // The detail field starts 10 in from the page's left edge, so a hit on the word lies right
        // of 10 and has real width.
        EXPECT_GT(hit.x(), 10.0);
        EXPECT_GT(hit.width(), 3.0);
        const int top = v->verticalScrollBar()->value();
        // The hit's centre in viewer pixels is the dead space plus its y times the scale. It must
        // lie inside the scrolled viewport.
        const double hitY = v->DeadSpace() + hit.center().y() * v->PixelsPerMM();
        EXPECT_GE(hitY, top);
        EXPECT_LE(hitY, top + v->viewport()->height());

        // The only hit found again (wrapping), then a missing text.
        QTest::keyClick(w.E_Pesquisa, Qt::Key_F3);
        EXPECT_EQ(v->AbsolutePageNo(), expected);
        w.E_Pesquisa->setText(QStringLiteral("girafa"));
        QTest::keyClick(w.E_Pesquisa, Qt::Key_Return);
        // A text that is not found leaves the page as it was, clears the hit and says so in the
        // status.
        EXPECT_EQ(v->AbsolutePageNo(), expected);
        EXPECT_FALSE(v->HasHit());
        EXPECT_EQ(w.L_Status->text(), QStringLiteral("Texto \"girafa\" não encontrado"));
    });
}

TEST_F(PreviewTest, OutlineClickGoesToThePage) {
    SmallReport r;
    TF_Preview w;
    runPreview(w, r.report, [&] {
        ASSERT_TRUE(waitFinished(w));
        QTreeWidget *tree = w.ppOutline;
        const int pages = w.ppViewer1->PageCount();
        ASSERT_EQ(tree->topLevelItemCount(), pages);  // a node per page, groups below
        QTreeWidgetItem *group5 = nullptr;
        QTreeWidgetItem *pageNode = nullptr;
        // Scans every page node's children for the group node "Grupo 5". groupPage is its page
        // node's position plus one.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c)
                if (tree->topLevelItem(i)->child(c)->text(0) == QStringLiteral("Grupo 5")) {
                    pageNode = tree->topLevelItem(i);
                    group5 = pageNode->child(c);
                }
        ASSERT_NE(group5, nullptr);
        const int groupPage = tree->indexOfTopLevelItem(pageNode) + 1;
        EXPECT_EQ(pageNode->text(0), QStringLiteral("Página %1").arg(groupPage));
        ASSERT_GT(groupPage, 1);

        // Scrolling the node into view makes visualItemRect valid for the click.
        tree->scrollToItem(group5);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(group5).center());
        EXPECT_EQ(w.ppViewer1->AbsolutePageNo(), groupPage);
        EXPECT_EQ(w.NumEdit1->Value(), groupPage);
        EXPECT_EQ(QApplication::focusWidget(), w.NumEdit1);  // the keys stay with the page edit
        EXPECT_EQ(tree->currentItem(), group5);             // the clicked node stays selected on its page
    });
}

// Paging with keys, the buttons or a typed page number selects the shown page's node.
TEST_F(PreviewTest, OutlineFollowsThePageShown) {
    SmallReport r;
    TF_Preview w;
    runPreview(w, r.report, [&] {
        ASSERT_TRUE(waitFinished(w));
        QTreeWidget *tree = w.ppOutline;
        framework::TppViewer *v = w.ppViewer1;
        const int pages = v->PageCount();
        ASSERT_GE(pages, 4);
        // The current node must be selected, sit at position page - 1 among the top-level nodes,
        // and read "Página N" for the page shown.
        const auto nodeOfShownPage = [&] {
            QTreeWidgetItem *node = tree->currentItem();
            EXPECT_NE(node, nullptr);
            if (!node) return;
            EXPECT_TRUE(node->isSelected());
            EXPECT_EQ(tree->indexOfTopLevelItem(node), v->AbsolutePageNo() - 1);
            EXPECT_EQ(node->text(0), QStringLiteral("Página %1").arg(v->AbsolutePageNo()));
        };
        nodeOfShownPage();  // page 1 on opening
        struct Step {
            const char *what;
            std::function<void()> act;
            int page;
        } steps[] = {
            {"Ctrl+End", [&] { QTest::keyClick(w.NumEdit1, Qt::Key_End, Qt::ControlModifier); }, pages},
            {"Ctrl+Home", [&] { QTest::keyClick(w.NumEdit1, Qt::Key_Home, Qt::ControlModifier); }, 1},
            {"PgDn at the bottom",
             [&] {
                 // End puts the view at the page bottom, so the PgDn that follows crosses to page
                 // 2.
                 QTest::keyClick(w.NumEdit1, Qt::Key_End);
                 QTest::keyClick(w.NumEdit1, Qt::Key_PageDown);
             },
             2},
            {"PgUp at the top", [&] { QTest::keyClick(w.NumEdit1, Qt::Key_PageUp); }, 1},
            {"typed 3 and Enter",
             [&] {
                 w.NumEdit1->selectAll();
                 QTest::keyClicks(w.NumEdit1, QStringLiteral("3"));
                 QTest::keyClick(w.NumEdit1, Qt::Key_Return);
             },
             3},
            {"next page button", [&] { QTest::mouseClick(w.SpeedButton5, Qt::LeftButton); }, 4},
            {"previous page button", [&] { QTest::mouseClick(w.SpeedButton4, Qt::LeftButton); }, 3},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            EXPECT_EQ(v->AbsolutePageNo(), step.page);
            nodeOfShownPage();
        }
    });
}

// A clerk types without accents: "sepulveda" finds "Sepúlveda", and the highlight covers the
// whole word as printed.
TEST_F(PreviewTest, SearchIgnoresCaseAndAccents) {
    // Starts empty, then adds 80 rows, all in Grupo 1. Index 60 holds the accented names.
    SmallReport r(0);
    for (int i = 0; i < 80; ++i)
        r.rows.addRow({QStringLiteral("Grupo 1"),
                       i == 60 ? QStringLiteral("Antônio Sepúlveda São João") : QStringLiteral("Linha %1").arg(i + 1)});
    TF_Preview w;
    runPreview(w, r.report, [&] {
        ASSERT_TRUE(waitFinished(w));
        framework::TppViewer *v = w.ppViewer1;
        const struct {
            const char *typed;
            const char *printed;  // the same words as the page has them
        } cases[] = {{"sepulveda", "Sepúlveda"}, {"SEPÚLVEDA", "Sepúlveda"}, {"sao joao", "São João"},
                     {"ANTONIO", "Antônio"}};
        const auto find = [&](const QString &text) {
            v->FirstPage();
            w.E_Pesquisa->setFocus(Qt::ShortcutFocusReason);
            w.E_Pesquisa->clear();
            for (const QChar ch : text) {  // accented letters too, as a keyboard layout types them
                // Each event carries only text, with Key_unknown, so any letter, accented or not,
                // reaches the edit as typed text.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(w.E_Pesquisa, &press);
            }
            QTest::keyClick(w.E_Pesquisa, Qt::Key_Return);
            return v->HasHit() ? v->HitRect() : QRectF();
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            // The search for the printed form gives the reference rectangle. The unaccented or
            // upper-case search must highlight the same x and width.
            const QRectF exact = find(QString::fromUtf8(c.printed));
            ASSERT_FALSE(exact.isNull());
            const QRectF loose = find(QString::fromUtf8(c.typed));
            ASSERT_TRUE(v->HasHit());
            EXPECT_TRUE(v->Page(v->AbsolutePageNo() - 1)->text().contains(QStringLiteral("Sepúlveda")));
            // The highlight covers the printed word, accents and all.
            EXPECT_NEAR(loose.x(), exact.x(), 1e-6);
            EXPECT_NEAR(loose.width(), exact.width(), 1e-6);
        }
    });
}

// The page edit as wide as the report's largest page number, at three and at four digits; the
// number typed is the page shown.
TEST_F(PreviewTest, PageEditFitsThePageCount) {
    const struct {
        int pages;
        int typed;
    } cases[] = {{120, 118}, {1100, 1095}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pages);
        SmallReport r(0);
        // Two 240-high rows cannot share a page 297 high, so each row takes a page of its own.
        r.report.detail.height = 240;  // one row a page
        for (int i = 0; i < c.pages; ++i) r.rows.addRow({QStringLiteral("Grupo 1"), QStringLiteral("Linha %1").arg(i + 1)});
        TF_Preview w;
        runPreview(w, r.report, [&] {
            ASSERT_TRUE(waitFinished(w));
            ASSERT_EQ(w.ppViewer1->PageCount(), c.pages);
            controls::TNumEdit *edit = w.NumEdit1;
            // The widest text the edit must hold is the grouped form of the page count.
            const QString widest = controls::GroupedText(c.pages, 0);
            EXPECT_GE(edit->width(), 34);
            EXPECT_GE(edit->width(), edit->WidthFor(widest));
            // The groups make room: nothing overlaps, the zoom list shows its longest entry.
            EXPECT_LE(w.SpeedButton6->geometry().right(), w.Panel2->width());
            EXPECT_GT(w.SpeedButton5->x(), edit->geometry().right());
            EXPECT_GT(w.Panel3->x(), w.Panel2->geometry().right());
            EXPECT_GT(w.Panel5->x(), w.Panel3->geometry().right());
            EXPECT_GE(w.AdrockComboBox1->width(), w.AdrockComboBox1->sizeHint().width());

            edit->setFocus(Qt::ShortcutFocusReason);
            // Home and then Shift+End select the whole text, so the typed digits replace it.
            QTest::keyClick(edit, Qt::Key_Home);
            QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
            QTest::keyClicks(edit, QString::number(c.typed));
            EXPECT_EQ(edit->text(), QString::number(c.typed));
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(w.ppViewer1->AbsolutePageNo(), c.typed);
            // Unfocused, the grouped number is painted whole.
            w.AdrockComboBox1->setFocus(Qt::OtherFocusReason);
            // Out of focus the edit shows the grouped number. Its text rectangle must stay inside
            // the widget.
            edit->setValue(c.pages);
            EXPECT_GE(edit->TextRect().left(), 0);
            EXPECT_LE(edit->TextRect().right(), edit->width());
        });
    }
}

// A long report: page 1 shows before the rest is laid out, the window keeps working while it
// grows, and the last page waits for the end of the layout.
TEST_F(PreviewTest, LongReportShowsPageOneFirstAndLastPageWaits) {
    SmallReport r(3000);
    TF_Preview w;
    // With both slices at 0 only one page is laid out per turn of the event loop, so most pages
    // are still missing when the body starts.
    w.ppViewer1->SliceMs = 0;  // one page per turn of the event loop
    w.ppViewer1->WaitingSliceMs = 0;
    runPreview(w, r.report, [&] {
        framework::TppViewer *v = w.ppViewer1;
        ASSERT_FALSE(v->Finished());
        EXPECT_EQ(v->AbsolutePageNo(), 1);
        // Fewer than 40 pages at first. The 3000 rows give more than 80 in the end.
        EXPECT_LT(v->PageCount(), 40);
        EXPECT_TRUE(w.L_Status->text().startsWith(QStringLiteral("Gerando página ")));
        // Ctrl+End during the layout does not finish it. The view reaches the last page only once
        // the layout has ended.
        QTest::keyClick(w.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_FALSE(v->Finished());
        ASSERT_TRUE(waitFinished(w));
        EXPECT_GT(v->PageCount(), 80);
        EXPECT_EQ(v->AbsolutePageNo(), v->PageCount());
        EXPECT_EQ(w.NumEdit1->Value(), v->PageCount());
        EXPECT_EQ(w.L_Status->text(), QStringLiteral("Página %1 de %1").arg(v->PageCount()));

        // Thumbnails are drawn for what is in view only.
        QTest::qWait(50);
        EXPECT_GT(w.ppThumbnails->Rendered(), 0);
        EXPECT_LT(w.ppThumbnails->Rendered(), 20);
    });
}

// The print-form base's Preview step: the window is created into F_Preview, shows the report,
// and is released (queued) when it closes.
TEST_F(PreviewTest, PrintFormPreviewStepCreatesShowsAndReleasesTheWindow) {
    SmallReport r;
    TF_Print_Form5 form;
    QPointer<TF_Preview> shown;
    // The timer is queued before Preview because Preview returns only when the window closes. The
    // timer runs inside that window's loop and reads it from F_Preview.
    QTimer::singleShot(0, [&] {
        shown = F_Preview;
        if (!shown) return;
        if (!QTest::qWaitForWindowActive(shown)) QApplication::setActiveWindow(shown);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown->Executed(); }, 2000));
        EXPECT_EQ(shown->ppViewer1->AbsolutePageNo(), 1);
        QTest::keyClick(shown->NumEdit1, Qt::Key_Escape);
    });
    form.Preview(&form, &r.report);
    ASSERT_FALSE(shown.isNull());
    // After closing, F_Preview is cleared, but the window still exists until its deferred delete
    // runs.
    EXPECT_EQ(F_Preview, nullptr);
    EXPECT_EQ(r.runs, 1);
    // Delivering the posted DeferredDelete events deletes the window, which turns the QPointer
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

}  // namespace
