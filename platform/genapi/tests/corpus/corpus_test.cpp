// Real cameras' register descriptions: each loads (plain and zipped), answers and evaluates over a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "../zipped.h"
#include "node_walk.h"
#include "store_port.h"

using namespace GenApi;
using genapi_test::StorePort;
using genapi_test::Tally;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> corpusFiles() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(GENICAM_CORPUS_DIR, ec))
        if (e.path().extension() == ".xml") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string readFile(const std::string& name) {
    std::ifstream in(std::string(GENICAM_CORPUS_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<INode*> nodesOf(const CNodeMapRef& map) {
    NodeList_t nodes;
    map._GetNodes(nodes);
    return nodes;
}

// A loaded description with a store port connected to every port node.
struct Camera {
    explicit Camera(const std::string& file) {
        map._LoadXMLFromString(readFile(file));
        for (INode* n : nodesOf(map))
            if (n->GetPrincipalInterfaceType() == intfIPort) map._Connect(&port, n->GetName());
    }
    void readAll(Tally& t) const {
        for (INode* n : nodesOf(map)) genapi_test::readNode(n, t);
    }

    CNodeMapRef map{"Device"};
    StorePort port;
};

std::vector<std::string> split(const std::string& tabbed) {
    std::vector<std::string> out;
    std::stringstream in(tabbed);
    for (std::string item; std::getline(in, item, '\t');)
        if (!item.empty()) out.push_back(item);
    return out;
}

class Corpus : public testing::TestWithParam<std::string> {};

TEST(CorpusFolder, IsPresent) {
    if (!fs::is_directory(GENICAM_CORPUS_DIR))
        GTEST_SKIP() << "no description corpus at " << GENICAM_CORPUS_DIR << " (set GENICAM_CORPUS_DIR)";
    EXPECT_FALSE(corpusFiles().empty());
}

TEST_P(Corpus, LoadsPlainAndZippedAndEveryNodeAnswers) {
    const std::string xml = readFile(GetParam());
    CNodeMapRef plain("Device");
    plain._LoadXMLFromString(xml);
    const std::string zip = genapi_test::zipped(GetParam(), xml);
    CNodeMapRef packed("Device");
    packed._LoadXMLFromZIPData(zip.data(), zip.size());
    const auto nodes = nodesOf(plain);
    EXPECT_EQ(nodes.size(), nodesOf(packed).size());
    for (INode* n : nodes) genapi_test::describeNode(n);
}

TEST_P(Corpus, CategoryTreeFromRootReachesEveryFeatureItNames) {
    CNodeMapRef map("Device");
    map._LoadXMLFromString(readFile(GetParam()));
    CCategoryPtr root = map._GetNode("Root");
    ASSERT_TRUE(root.IsValid());
    std::vector<ICategory*> stack{root};
    std::set<ICategory*> seen{root};
    while (!stack.empty()) {
        ICategory* c = stack.back();
        stack.pop_back();
        FeatureList_t features;
        c->GetFeatures(features);
        std::set<std::string> reached;
        for (IValue* f : features) {
            reached.insert(f->GetNode()->GetName().c_str());
            EXPECT_TRUE(f->GetNode()->IsFeature()) << f->GetNode()->GetName();
            if (CCategoryPtr sub = f; sub && seen.insert(sub).second) stack.push_back(sub);
        }
        gcstring names, attributes;
        c->GetNode()->GetProperty("pFeature", names, attributes);
        for (const auto& name : split(names)) {
            INode* named = map._GetNode(name.c_str());
            ASSERT_NE(named, nullptr) << name;
            EXPECT_TRUE(reached.count(named->GetName().c_str())) << c->GetNode()->GetName() << " misses " << name;
        }
    }
}

TEST_P(Corpus, EveryValueReadsOrThrowsOverZeros) {
    Camera cam(GetParam());
    Tally t;
    cam.readAll(t);
    for (INode* n : nodesOf(cam.map)) genapi_test::writeNode(n, t);
    cam.readAll(t);
    EXPECT_GT(t.values, 0);
    RecordProperty("values", t.values);
    RecordProperty("errors", t.errors);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, Corpus, testing::ValuesIn(corpusFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string n = fs::path(info.param).stem().string();
                             std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Corpus);

}  // namespace
