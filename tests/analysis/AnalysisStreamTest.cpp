// Calculators and mixers are stored with the modules that hold them: their
// published properties go through a component stream and the definitions
// are parsed again once the stream has been read.

#include "AnalysisFixtures.h"

#include "analysis/AnalysisRegistration.h"
#include "analysis/DBStatis.h"
#include "analysis/DatasetMixer.h"
#include "platform/classlib/ComponentStream.h"

namespace {

// A module-like root that writes its owned components as children.
class TTestModule : public TComponent {
    QV_CLASS(TTestModule)
public:
    // The handler is registered under the name "CalcDone", so an event read from a stream can be
    // bound to it. Each call adds one to done.
    explicit TTestModule(TComponent* owner = nullptr) : TComponent(owner)
    {
        registerHandler<TObject*, TDataSet*>(QStringLiteral("CalcDone"), [this](TObject*, TDataSet*) { ++done; });
    }
    // Hands every owned component to the writer, so all of them are stored as children of the
    // module.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override
    {
        (void)root;
        for (int i = 0; i < ComponentCount(); ++i)
            proc(Components(i));
    }
    int done = 0;
};

} // namespace

QV_DEFINE_CLASS_NOPROPS(TTestModule, TComponent)

namespace {

// Creates a component owned by owner and names it. The name is how the stream and FindComponent
// find it again.
template <class T>
T* make(TComponent* owner, const char* name)
{
    auto* c = new T(owner);
    c->SetName(QString::fromLatin1(name));
    return c;
}

TEST(AnalysisStream, CalculatorsAndMixersReadBackAsStored)
{
    // Reading creates components by their registered class, so every class written below is
    // registered before the stream is read.
    registerClasslibClasses();
    registerMemoTableClass();
    registerAnalysisClasses();
    TClassRegistry::registerClass<TTestModule>();

    // The section sign sits between the column part and "0#1". The "#1" is read back below as
    // conversion 1.
    const QString line = QStringLiteral("TOT=17[QTY*PRICE]6") + QChar(0xA7) + QStringLiteral("0#1");
    QByteArray stored;
    {
        TTestModule module;
        module.SetName(QStringLiteral("Module"));
        auto* source = make<TMemoTable>(&module, "Source");
        auto* master = make<TMemoTable>(&module, "Master");
        auto* result = make<TMemoTable>(&module, "Result");
        auto* calc = make<TDBMasterStatCalc>(&module, "Stats");
        calc->SetDataSet(source);
        calc->SetMasterDataSet(master);
        calc->SetResultTable(result);
        calc->SetGroupKey(QStringLiteral("CITY|DAY"));
        calc->SetAggregate(true);
        calc->SetCanDisableCtrls(false);
        calc->Functions()->Add(line);
        // Only the name "CalcDone" goes into the stream. This lambda is dropped with the first
        // module.
        calc->OnAfterMasterCalc.bind(QStringLiteral("CalcDone"), [](TObject*, TDataSet*) {});
        auto* fields = make<TDBFieldsCalc>(&module, "Fields");
        fields->SetDataSet(source);
        fields->SetResultTable(result);
        fields->Functions()->Add(line);
        auto* mixer = make<TDBDatasetMixer>(&module, "Mixer");
        mixer->SetResultTable(result);
        mixer->SetSrcDataSet2(master);
        mixer->SetSrcFields2(QStringLiteral("QTY=AMOUNT;NAME"));
        mixer->SetSIdxFields(QStringLiteral("CUST"));
        mixer->SetDoLookUp(true);
        // The first module lives only in this block, so every component looked up below was made
        // by reading the stream.
        stored = WriteComponentRes(QString(), &module);
    }

    TTestModule module;
    ReadComponentRes(stored, &module);
    auto* calc = dynamic_cast<TDBMasterStatCalc*>(module.FindComponent(QStringLiteral("Stats")));
    auto* fields = dynamic_cast<TDBFieldsCalc*>(module.FindComponent(QStringLiteral("Fields")));
    auto* mixer = dynamic_cast<TDBDatasetMixer*>(module.FindComponent(QStringLiteral("Mixer")));
    ASSERT_TRUE(calc && fields && mixer);
    TComponent* source = module.FindComponent(QStringLiteral("Source"));
    TComponent* master = module.FindComponent(QStringLiteral("Master"));
    TComponent* result = module.FindComponent(QStringLiteral("Result"));
    EXPECT_EQ(calc->DataSet(), source);
    EXPECT_EQ(calc->MasterDataSet(), master);
    EXPECT_EQ(calc->ResultTable(), result);
    EXPECT_EQ(calc->GroupKey(), QStringLiteral("CITY|DAY"));
    EXPECT_TRUE(calc->Aggregate());
    EXPECT_FALSE(calc->CanDisableCtrls());
    // The definitions were parsed after loading.
    ASSERT_EQ(calc->Parms().Count(), 1);
    EXPECT_EQ(calc->Parms().Parms(0)->Func, QStringLiteral("QTY*PRICE"));
    ASSERT_EQ(fields->Parms().Count(), 1);
    EXPECT_EQ(fields->Parms().Parms(0)->Conversion, 1);
    EXPECT_EQ(fields->ResultTable(), result);
    // The call reaches the second module's counting handler, not the no-op lambda bound before
    // writing.
    calc->OnAfterMasterCalc(calc, nullptr);
    EXPECT_EQ(module.done, 1); // the handler was bound by its name
    EXPECT_EQ(mixer->SrcDataSet2(), master);
    // Never set before writing, so it is still null after reading.
    EXPECT_EQ(mixer->SrcDataSet1(), nullptr);
    EXPECT_EQ(mixer->SrcFields2(), QStringLiteral("QTY=AMOUNT;NAME"));
    EXPECT_EQ(mixer->SIdxFields(), QStringLiteral("CUST"));
    EXPECT_TRUE(mixer->DoLookUp());
    EXPECT_EQ(mixer->Columns().Count(), 0); // rebuilt from the properties on the first build

    // A component that goes away is forgotten by the calculators that name it.
    delete master;
    // Deleting a dataset clears it from every calculator and mixer that pointed to it.
    EXPECT_EQ(calc->MasterDataSet(), nullptr);
    EXPECT_EQ(mixer->SrcDataSet2(), nullptr);
    delete result;
    EXPECT_EQ(calc->ResultTable(), nullptr);
    EXPECT_EQ(fields->ResultTable(), nullptr);
    EXPECT_EQ(mixer->ResultTable(), nullptr);
}

} // namespace
