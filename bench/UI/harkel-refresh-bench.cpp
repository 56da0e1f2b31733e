// Times the parts of the UI refresh step that grow with the tree: rebuilding the list rows of a
// big directory, merging them into the list model, and refreshing every tree wrapper made so far
// after all totals moved (what one refresh tick does during a scan); and the sort of that
// directory's rows by name, which a click on the list's Name header starts.
//
//   harkel-refresh-bench [--files N] [--dirs N] [--reps N]
//
// Prints one line per measure: the median and the worst of the repetitions, in milliseconds.
#include "Core/Model/DirectoryNode.h"
#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/ListRowViewModel.h"
#include "UI/ViewModels/ListRowsModel.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using harkel::core::DirectoryNode;
using harkel::ui::DirectoryNodeViewModel;
using harkel::ui::ListRowsModel;

namespace {

std::string Named(const char* prefix, long number, const char* suffix = "")
{
    std::string name = prefix;
    name += std::to_string(number);
    name += suffix;
    return name;
}

struct Timing
{
    double median;
    double worst;
};

Timing Measure(int reps, const std::function<void()>& prepare, const std::function<void()>& step)
{
    std::vector<double> ms;
    for (int i = 0; i < reps; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        step();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void Print(const char* what, Timing t)
{
    std::printf("%-52s median %8.2f ms   worst %8.2f ms\n", what, t.median, t.worst);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    long files = 200000;
    long dirs = 20000;
    int reps = 15;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--dirs") == 0)
            dirs = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--reps") == 0)
            reps = std::atoi(argv[i + 1]);
    }

    auto root = std::make_shared<DirectoryNode>("/bench", nullptr);

    // One big directory of files with long-ish names and varied sizes.
    DirectoryNode* big = root->GetOrAddSubdirectory("big");
    {
        std::vector<harkel::core::FileEntry> entries;
        entries.reserve(static_cast<std::size_t>(files));
        std::int64_t total = 0;
        for (long i = 0; i < files; ++i) {
            const std::int64_t size = 4096 * (1 + (i * 7919) % 1000);
            entries.push_back({Named("file-number-", i, ".dat"), size, 0});
            total += size;
        }
        big->AddFiles(std::move(entries));
        big->Accumulate(total, files);
    }

    // A tree of directories, 3 levels with the same fan-out at each, every wrapper made (as if the
    // user had expanded them all).
    std::vector<DirectoryNode*> leaves;
    const long fan = std::max(1L, static_cast<long>(std::cbrt(static_cast<double>(dirs))));
    for (long a = 0; a < fan; ++a) {
        DirectoryNode* da = root->GetOrAddSubdirectory(Named("a", a));
        for (long b = 0; b < fan; ++b) {
            DirectoryNode* db = da->GetOrAddSubdirectory(Named("b", b));
            for (long c = 0; c < fan; ++c)
                leaves.push_back(db->GetOrAddSubdirectory(Named("c", c)));
        }
    }
    auto rootWrapper = std::make_shared<DirectoryNodeViewModel>(root);
    long wrappers = 1;
    std::vector<DirectoryNodeViewModel*> pending{rootWrapper.get()};
    while (!pending.empty()) {
        DirectoryNodeViewModel* w = pending.back();
        pending.pop_back();
        for (const auto& child : w->Children()) {
            ++wrappers;
            if (child->Node().get() != big)
                pending.push_back(child.get());
        }
    }
    rootWrapper->RefreshTreeBranch();
    // Something listens, as the tree model will.
    long announcements = 0;
    QObject::connect(rootWrapper.get(), &DirectoryNodeViewModel::PropertyChanged,
                     [&] { ++announcements; });

    std::printf("files in the listed directory: %ld, tree wrappers made: %ld\n", files, wrappers);

    DirectoryNodeViewModel bigWrapper(std::shared_ptr<DirectoryNode>(root, big));
    Print("ListRows of the big directory", Measure(
                                               reps, [] {}, [&] { (void)bigWrapper.ListRows(); }));

    ListRowsModel model;
    model.SetRows(bigWrapper.ListRows());
    std::vector<std::shared_ptr<harkel::ui::ListRowViewModel>> next;
    Print(
        "ListRowsModel merge, same entries, same order",
        Measure(
            reps, [&] { next = bigWrapper.ListRows(); }, [&] { model.SetRows(std::move(next)); }));

    // Sizes move so that the order changes: grow a different file each time.
    long grow = 0;
    Print("ListRowsModel merge, same entries, new order",
          Measure(
              reps,
              [&] {
                  const std::string name = Named("file-number-", grow++ * 13 % files, ".dat");
                  big->RemoveFile(name);
                  big->TryAddFile({name, 1LL << 40, 0});
                  big->Accumulate(1LL << 40, 1);
                  next = bigWrapper.ListRows();
              },
              [&] { model.SetRows(std::move(next)); }));

    // What a click on the Name header costs: the rows, in their own order (largest first), sorted
    // by name (and compared with the list shown).
    ListRowsModel byName;
    byName.ApplySort(ListRowsModel::NameColumn, Qt::AscendingOrder);
    Print("ListRowsModel sort by Name", Measure(
                                            reps, [&] { next = bigWrapper.ListRows(); },
                                            [&] { byName.SetRows(std::move(next)); }));

    std::int64_t delta = 1;
    Print("RefreshTreeBranch, every total moved", Measure(
                                                      reps,
                                                      [&] {
                                                          for (DirectoryNode* leaf : leaves)
                                                              leaf->Accumulate(delta, 1);
                                                          ++delta;
                                                      },
                                                      [&] { rootWrapper->RefreshTreeBranch(); }));
    Print("RefreshTreeBranch, nothing moved",
          Measure(
              reps, [] {}, [&] { rootWrapper->RefreshTreeBranch(); }));
    std::printf("(root announcements seen: %ld)\n", announcements);
    return 0;
}
