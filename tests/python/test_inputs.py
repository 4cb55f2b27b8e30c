"""What the module takes for points and for names: masked arrays without
their masked points, and any path the system takes (bytes, path objects,
names that are not UTF-8)."""
import errno
import os
import pathlib
import shutil

import numpy as np
import pytest

import murnaghan_fit
from conftest import batch, read_points, real_files, same

DATA = real_files()[-1]
V, E = map(np.array, read_points(DATA))


def masked(values, where):
    return np.ma.masked_array(values, mask=[i in where for i in range(len(values))])


# (what, volumes, energies, the indices of the points left out)
MASKS = [
    ("volumes masked", masked(V, {0, 3}), E, {0, 3}),
    ("energies masked", V, masked(E, {len(E) - 1}), {len(E) - 1}),
    ("both masked, apart", masked(V, {1}), masked(E, {2}), {1, 2}),
    ("a mask of nothing", masked(V, set()), E, set()),
    ("garbage under the mask", masked(np.where(np.arange(len(V)) == 4, np.nan, V), {4}), E.tolist(), {4}),
]


@pytest.mark.parametrize("what,volumes,energies,left_out", MASKS, ids=[c[0] for c in MASKS])
def test_masked_points_are_left_out(what, volumes, energies, left_out):
    kept = [i for i in range(len(V)) if i not in left_out]
    want = murnaghan_fit.fit(V[kept], E[kept]).as_dict()
    assert same(murnaghan_fit.fit(volumes, energies).as_dict(), want)
    assert same(murnaghan_fit.fit_many([(volumes, energies)], threads=1)[0].as_dict(), want)


def test_masking_below_five_points_is_too_few():
    with pytest.raises(ValueError, match=f"Number of data points = 4 is too small"):
        murnaghan_fit.fit(masked(V, set(range(4, len(V)))), E)


def names(tmp_path):
    """Every way to name one data file: str, bytes, pathlib, an os.PathLike
    of its own, and a name that is not UTF-8, as bytes and as Python's str."""
    class Named(os.PathLike):
        def __init__(self, path):
            self.path = path

        def __fspath__(self):
            return self.path

    plain = tmp_path / "plain.dat"
    odd = os.path.join(os.fsencode(tmp_path), b"caf\xe9.dat")  # Latin-1, not UTF-8
    return [("str", str(plain)), ("bytes", os.fsencode(plain)), ("pathlib", plain),
            ("PathLike", Named(str(plain))), ("non-UTF-8 bytes", odd), ("non-UTF-8 str", os.fsdecode(odd)),
            ("PathLike of bytes", Named(odd))]


@pytest.mark.parametrize("kind", [k for k, _ in names(pathlib.Path("/"))])
def test_any_name_the_system_takes_is_read(kind, tmp_path):
    name = dict(names(tmp_path))[kind]
    shutil.copyfile(DATA, os.fspath(name))
    want = murnaghan_fit.fit(V, E).as_dict()
    assert same(murnaghan_fit.fit_file(name).as_dict(), want)
    results = os.fspath(name)[:-4] + (b".res" if isinstance(os.fspath(name), bytes) else ".res")
    assert os.path.exists(results)
    assert same(murnaghan_fit.read_results(results).as_dict(), murnaghan_fit.fit(V, E, printed=True).as_dict())
    os.unlink(results)
    os.unlink(os.fspath(name))
    with pytest.raises(FileNotFoundError) as missing:
        murnaghan_fit.read_results(name)
    assert missing.value.filename == os.fspath(name)
    with pytest.raises(FileNotFoundError) as missing:
        murnaghan_fit.fit_file(name)
    assert missing.value.filename == os.fspath(name) and missing.value.errno == errno.ENOENT


def test_a_file_that_cannot_be_fitted_gives_errno_and_the_programs_message(tmp_path):
    data = tmp_path / "x.dat"
    shutil.copyfile(DATA, data)
    (tmp_path / "self.dat").symlink_to(data)
    (tmp_path / "self.res").symlink_to(data)
    # (path, exception, errno, the message)
    cases = [(tmp_path / "missing.dat", FileNotFoundError, errno.ENOENT,
              f"Error opening file {tmp_path}/missing.dat: No such file or directory"),
             (tmp_path, IsADirectoryError, errno.EISDIR, f"Error opening file {tmp_path}: Is a directory"),
             (tmp_path / "self.dat", OSError, None, f"Error opening file {tmp_path}/self.res")]
    for path, kind, number, message in cases:
        with pytest.raises(OSError) as e:
            murnaghan_fit.fit_file(path)
        assert (type(e.value), e.value.errno, e.value.strerror, e.value.filename) == \
            (kind, number, message, str(path)), path
    assert data.read_bytes() == open(DATA, "rb").read()


# (what, how numpy writes the file): values from column 1, as most programs
# write their columns.
COLUMN_FILES = [("blanks", {}), ("commas and a header", {"delimiter": ",", "header": "V E"}),
                ("tabs", {"delimiter": "\t", "fmt": "%.12f"})]


@pytest.mark.parametrize("what,how", COLUMN_FILES, ids=[c[0] for c in COLUMN_FILES])
def test_columns_reads_files_as_the_programs_columns_option(what, how, tmp_path):
    data, theirs = tmp_path / "x.dat", tmp_path / "theirs"
    theirs.mkdir()
    np.savetxt(data, np.c_[V, E], **how)
    with pytest.raises(ValueError, match="Error reading data in data line 1: a number starts in column 1"):
        murnaghan_fit.fit_file(data)
    assert not (tmp_path / "x.res").exists()
    got = murnaghan_fit.fit_file(data, "vinet", columns=True)
    volumes, energies = np.loadtxt(data, delimiter=how.get("delimiter"), unpack=True)
    assert same(got.as_dict(), murnaghan_fit.fit(volumes, energies, "vinet").as_dict())
    assert (tmp_path / "x.res").read_bytes() == batch(data, theirs, "--columns", "--eos", "vinet").read_bytes()
