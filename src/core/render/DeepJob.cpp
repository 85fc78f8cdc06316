#include "core/render/DeepJob.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace morvanes {

namespace {

// What the workers of one deep render share.
struct DeepWork {
    DeepSetup setup;
    std::shared_ptr<const std::atomic<bool>> stop;
    std::once_flag built;
    std::unique_ptr<DeepPlane> plane;
    std::vector<int> passes; // the whole picture, column by column; each worker writes its own columns

    // The plane, built by the first caller; null when it could not be built.
    const DeepPlane* Plane()
    {
        std::call_once(built, [this] {
            try {
                plane = std::make_unique<DeepPlane>(setup, stop.get());
                passes.assign(static_cast<std::size_t>(setup.Width) * static_cast<std::size_t>(setup.Height), 0);
            } catch (const std::bad_alloc&) {
                plane.reset(); // orbits too long for the memory (a pass limit in the tens of millions)
            }
        });
        return plane.get();
    }
};

} // namespace

PlaneGrid DeepPlaneGrid(int width, int height)
{
    PlaneGrid grid;
    grid.width = width;
    grid.height = height;
    for (int column = 0; column < width; ++column) {
        grid.re.push_back(column);
        grid.column.push_back(column);
    }
    for (int row = 0; row < height; ++row) {
        grid.im.push_back(row);
        grid.row.push_back(row);
    }
    return grid;
}

PlaneJob DeepPlaneJob(const DeepSetup& setup, std::shared_ptr<const std::atomic<bool>> stop, int threads)
{
    PlaneJob job;
    job.threads = threads;
    job.bandColumns = DeepBandColumns;
    job.grid = DeepPlaneGrid(setup.Width, setup.Height);
    auto work = std::make_shared<DeepWork>();
    work->setup = setup;
    work->stop = std::move(stop);
    job.evaluate = [work](double re, std::span<const double> im, std::span<int> passes) {
        std::fill(passes.begin(), passes.end(), 0);
        const DeepPlane* plane = work->Plane();
        const int column = static_cast<int>(re);
        if (!plane || plane->Cancelled() || !plane->CountColumns(column, column + 1, work->passes, *work->stop))
            return;
        const auto height = static_cast<std::size_t>(plane->Height());
        const auto first =
            work->passes.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(column) * height);
        for (std::size_t k = 0; k < im.size(); ++k)
            passes[k] = first[static_cast<std::ptrdiff_t>(im[k])];
    };
    return job;
}

} // namespace morvanes
