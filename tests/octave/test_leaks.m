function test_leaks ()
  % Calls ending in every message, and valid calls, leave the resident size
  % flat. The image is large enough that losing it, the output or a tree on
  % any error path would show: losing only the converted image on the five
  % paths that fail after it exists would grow the process by 80 MB in 200
  % rounds. valgrind_leaks.sh checks the same loop byte for byte.
  side = 200;
  % AddressSanitizer keeps freed blocks in quarantine: there the resident
  % size says nothing about leaks, and a few rounds serve its memory checks.
  if (! isempty (strfind (getenv ("LD_PRELOAD"), "asan")))
    error_path_calls (10, side);
    printf ("error paths: ok (resident size not judged under AddressSanitizer)\n");
    return;
  endif
  error_path_calls (20, side);  % the host's own caches reach their size
  before = process_status ("VmRSS");
  error_path_calls (200, side);
  growth = process_status ("VmRSS") - before;
  printf ("error paths: resident size %+.1f MB after 200 rounds\n", growth / 2^20);
  assert (growth < 16 * 2^20, sprintf ("resident size grew by %.1f MB", growth / 2^20));
endfunction

