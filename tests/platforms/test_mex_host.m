function test_mex_host (launcher, host, plugin, workdir)
  % Runs a MATLAB build of qorvel in our test host (qorvel_mex_host, started
  % through `launcher` unless that is empty, e.g. wine for a Windows build or
  % qemu-i386 for the 32-bit x86 one)
  % and compares every call with the GNU Octave build: what it printed, the
  % message of its error, and its output array element for element.
  cases = host_cases ();
  cases_file = fullfile (workdir, "cases.bin");
  results_file = fullfile (workdir, "results.bin");
  write_cases (cases_file, cases(:, 2));
  if (exist (results_file, "file"))
    delete (results_file);
  endif

  command = sprintf ('"%s" "%s" "%s" "%s"', host, plugin, cases_file, results_file);
  if (! isempty (launcher))
    command = sprintf ('"%s" %s', launcher, command);
  endif
  [status, output] = system (command);
  if (status != 0)
    error ("%s\nexited with %d:\n%s", command, status, output);
  endif
  results = read_results (results_file, rows (cases));

  failures = {};
  for k = 1:rows (cases)
    failures = [failures, compare_call(cases{k, 1}, cases{k, 2}, results(k))];
  endfor
  if (! isempty (failures))
    printf ("%s\n", failures{:});
    error ("%d of %d calls differ from the Octave build", numel (failures), rows (cases));
  endif
  printf ("%s: %d calls as in the Octave build\n", plugin, rows (cases));
endfunction

% Valid calls of every class, attribute, rule and connectivity, with errors
% in between: the host must take each error and go on with the next call.
function cases = host_cases ()
  rand ("seed", 42);
  levels = @(m, n, k) floor (rand (m, n) * k);  % few grey levels: plateaus

  U8 = uint8 (levels (9, 11, 7));
  I8 = int8 (levels (8, 7, 9) - 4);
  I8(1) = intmin ("int8");
  I8(end) = intmax ("int8");
  I16 = int16 (levels (10, 6, 50) * 300 - 7000);
  U16 = uint16 (levels (6, 10, 5) * 13000);
  I32 = int32 (levels (7, 9, 6) * 1e8 - 3e8);
  U32 = uint32 (levels (9, 8, 4) * 1.4e9);
  I64 = int64 (levels (8, 8, 5) - 2) * int64 (2^61);
  I64(1) = intmin ("int64");
  I64(end) = intmax ("int64");
  U64 = intmax ("uint64") - uint64 (levels (7, 8, 4)) * uint64 (2^62);
  % Many grey levels and larger regions for the float attributes.
  smooth = uint8 (conv2 (rand (40, 50) * 255, ones (3) / 9, "same"));

  cases = {
    "usage",                                 {}
    "uint8 area, defaults",                  {U8, "a", [2 5 12]}
    "wrong number of inputs",                {U8, "a"}
    "int8 area max c8",                      {I8, "area", [3 9], 8, "max"}
    "int16 diagonal direct c4",              {I16, "d", [1.5 2.9 4], 4, "direct"}
    "double image",                          {double(U8), "a", 1}
    "uint16 diagonal c8",                    {U16, "diagonal", [2 3], 8}
    "int32 inertia, empty connectivity",     {I32, "i", [0.15 0.3 0.6], []}
    "connectivity 6",                        {U8, "a", 1, 6}
    "uint32 inertia min c8",                 {U32, "inertia", [0.2 0.5], 8, "min"}
    "int64 std sub c4",                      {I64, "s", [1 4 20], 4, "sub"}
    "unknown rule",                          {U8, "a", [1 2], 4, "foo"}
    "uint64 std max c8",                     {U64, "std", [1e3 1e18], 8, "max"}
    "uint8 row",                             {U8(1, :), "a", [2 4]}
    "int16 column, std direct c8",           {I16(:, 1), "s", [0.5 3], 8, "direct"}
    "1x1 image",                             {uint16(7), "d", 1}
    "3-D image",                             {zeros(2, 2, 2, "uint8"), "a", 1}
    "unknown attribute",                     {U8, "xyz", 1}
    "40x50 inertia sub c8",                  {smooth, "i", [0.1 0.2 0.3 0.5], 8, "sub"}
    "40x50 std min c4",                      {smooth, "s", [2 5 9], 4, "min"}
    "40x50 diagonal, connectivity 8.7, ''",  {smooth, "d", [2 6 20], 8.7, ""}
  };
endfunction

% --- Octave's side

function failures = compare_call (label, args, result)
  [expected, message, printed] = octave_call (args);
  failures = {};
  if (! strcmp (result.printed, printed))
    failures{end+1} = sprintf ("%s: printed [%s], Octave printed [%s]", label, result.printed, printed);
  endif
  if (! isempty (message))
    % Octave drops the trailing newline of a message.
    host_message = regexprep (result.message, '\n$', '');
    if (! result.failed || ! strcmp (host_message, message))
      failures{end+1} = sprintf ("%s: message [%s], Octave raised [%s]", label, result.message, message);
    endif
  elseif (result.failed)
    failures{end+1} = sprintf ("%s: raised [%s], Octave returned", label, result.message);
  elseif (isempty (args) && result.has_output)
    failures{end+1} = sprintf ("%s: returned an array, Octave returned none", label);
  elseif (! isempty (args))
    failures = [failures, compare_arrays(label, result.output, expected)];
  endif
endfunction

function failures = compare_arrays (label, actual, expected)
  failures = {};
  if (! strcmp (class (actual), class (expected)) || ! isequal (size (actual), size (expected)))
    failures{end+1} = sprintf ("%s: %s %s, Octave %s %s", label, class (actual), mat2str (size (actual)),
                               class (expected), mat2str (size (expected)));
  elseif (! isequal (actual, expected))
    k = find (actual != expected, 1);
    [i, j, p] = ind2sub (size (expected), k);
    failures{end+1} = sprintf ("%s: %d elements differ, first (%d, %d, %d): %s, Octave %s", label,
                               nnz (actual != expected), i, j, p, num2str (actual(k)), num2str (expected(k)));
  endif
endfunction

% The output, the message without Octave's prefix ("" when the call
% returns) and what the call printed.
function [q, message, printed] = octave_call (args)
  q = [];
  err = [];
  if (isempty (args))
    printed = evalc ("qorvel ()");
  else
    printed = evalc ("try, q = qorvel (args{:}); catch err, end");
  endif
  message = "";
  if (! isempty (err))
    message = regexprep (err.message, '^qorvel: ', '');
  endif
endfunction

% --- The host's files (see platforms/host/mex_host.cpp)

function ids = class_ids ()
  ids = struct ("logical", 3, "char", 4, "double", 6, "single", 7, "int8", 8, "uint8", 9, "int16", 10,
                "uint16", 11, "int32", 12, "uint32", 13, "int64", 14, "uint64", 15);
endfunction

function write_cases (file, calls)
  fid = fopen (file, "w", "ieee-le");
  fwrite (fid, numel (calls), "uint32");
  for k = 1:numel (calls)
    fwrite (fid, numel (calls{k}), "uint32");
    for a = 1:numel (calls{k})
      write_array (fid, calls{k}{a});
    endfor
  endfor
  fclose (fid);
endfunction

function write_array (fid, x)
  fwrite (fid, [class_ids().(class (x)), ndims(x), size(x)], "uint32");
  if (ischar (x) || islogical (x))
    fwrite (fid, uint8 (x(:)), "uint8");
  else
    fwrite (fid, typecast (x(:)', "uint8"), "uint8");
  endif
endfunction

function results = read_results (file, count)
  fid = fopen (file, "r", "ieee-le");
  results = struct ("printed", cell (1, count), "failed", false, "message", "", "has_output", false, "output", []);
  for k = 1:count
    results(k).printed = read_text (fid);
    results(k).failed = read_u32 (fid) == 1;
    results(k).message = read_text (fid);
    results(k).has_output = read_u32 (fid) == 1;
    if (results(k).has_output)
      results(k).output = read_array (fid);
    endif
  endfor
  trailing = fread (fid, 1);
  fclose (fid);
  if (! isempty (trailing))
    error ("%s holds more than %d results", file, count);
  endif
endfunction

function x = read_array (fid)
  ids = class_ids ();
  names = fieldnames (ids);
  id = read_u32 (fid);
  name = names{structfun (@(v) v == id, ids)};
  dims = read_u32 (fid, read_u32 (fid))';
  bytes = read_bytes (fid, prod (dims) * numel (typecast (zeros (1, 1, name), "uint8")))';
  x = reshape (typecast (bytes, name), dims);
endfunction

function t = read_text (fid)
  t = char (read_bytes (fid, read_u32 (fid))');
endfunction

function v = read_u32 (fid, n = 1)
  v = fread (fid, n, "uint32=>double");
  if (numel (v) != n)
    error ("the results file is truncated");
  endif
endfunction

function b = read_bytes (fid, n)
  b = fread (fid, n, "uint8=>uint8");
  if (numel (b) != n)
    error ("the results file is truncated");
  endif
endfunction
