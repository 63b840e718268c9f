// Drops the given files from the page cache (posix_fadvise DONTNEED), for the cold start-up
// figures where the whole cache may not be dropped: pages another process maps stay.
//   evict_files FILE...      prints "evicted N of M pages" summed over the files
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

// The file's pages in the page cache now.
long residentPages(int fd, off_t size) {
    if (size == 0) return 0;
    void* map = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return -1;
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> in((static_cast<std::size_t>(size) + page - 1) / page);
    long n = -1;
    if (mincore(map, static_cast<std::size_t>(size), in.data()) == 0) {
        n = 0;
        for (unsigned char c : in) n += c & 1;
    }
    munmap(map, static_cast<std::size_t>(size));
    return n;
}

} // namespace

int main(int argc, char** argv) {
    long before = 0, after = 0;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        struct stat st{};
        if (fd < 0 || fstat(fd, &st) != 0) {
            std::perror(argv[i]);
            status = 1;
            if (fd >= 0) close(fd);
            continue;
        }
        before += residentPages(fd, st.st_size);
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        after += residentPages(fd, st.st_size);
        close(fd);
    }
    std::printf("evicted %ld of %ld pages\n", before - after, before);
    return status;
}
