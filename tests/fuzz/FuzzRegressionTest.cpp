// Every fuzz case fed the inputs that once broke it (fuzz/regressions/) and
// its seeds (fuzz/corpus/), so that a mend stays mended without a fuzzer.
#include "FuzzCase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct InvariantBroken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const fuzz::Case& c : fuzz::cases()) {
        names.emplace_back(c.name);
    }
    return names;
}

class FuzzInputs : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        fuzz::setFailHandler([](const std::string& what) { throw InvariantBroken(what); });
    }
    void TearDown() override { fuzz::setFailHandler({}); }

    /// Runs the case over every file of fuzz/<kind>/<case>/; returns how many.
    int feed(const char* kind) {
        const fuzz::Case* c = fuzz::findCase(GetParam());
        const QDir dir(QStringLiteral(FARE417_FUZZ_DIR "/%1/%2")
                           .arg(QLatin1String(kind), QString::fromStdString(GetParam())));
        int fed = 0;
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray bytes = file.readAll();
            try {
                c->body(reinterpret_cast<const uint8_t*>(bytes.constData()),
                        static_cast<size_t>(bytes.size()));
            } catch (const InvariantBroken& e) {
                ADD_FAILURE() << kind << "/" << GetParam() << "/" << name.toStdString() << ": "
                              << e.what();
            }
            ++fed;
        }
        return fed;
    }
};

TEST_P(FuzzInputs, RegressionsAndSeedsKeepTheInvariants) {
    feed("regressions");
    // Every target starts from seeds; a case without any was left out.
    EXPECT_GT(feed("corpus"), 0) << "no seeds for " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Cases, FuzzInputs, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

} // namespace
